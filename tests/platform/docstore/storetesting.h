#pragma once
// The shared store suite runs against every backend listed by storeBackends(); each test
// gets a fresh backend and keeps its documents under its own root document.

#include "docstore/documentstore.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zuvek::test {

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual docstore::DocumentStore &store() = 0;
    // Another client of the same data: another connection, as another app instance has.
    virtual std::unique_ptr<docstore::DocumentStore> openSecondClient() = 0;
    // Destroys the store; listeners may still be open.
    virtual void closeStore() = 0;
};

struct BackendFactory {
    std::string name;
    std::function<std::unique_ptr<StoreBackend>()> make;
};
inline void PrintTo(const BackendFactory &b, std::ostream *os) { *os << b.name; }

std::vector<BackendFactory> storeBackends();

// Plain JSON text of a document, for failure messages.
QString show(const docstore::Map &m);
// Equal with the same types all the way down (an integer 1 is not a double 1.0 here).
bool strictEqual(const docstore::Value &a, const docstore::Value &b);
// `actual` equals `expected`, where a server-timestamp sentinel in `expected` stands for a
// timestamp within [earliest, latest].
testing::AssertionResult matches(const docstore::Map &actual, const docstore::Map &expected,
                                 docstore::Timestamp earliest, docstore::Timestamp latest);

} // namespace zuvek::test
