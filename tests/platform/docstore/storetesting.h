#pragma once
// The shared store suite runs against every backend listed by storeBackends(); each test
// gets a fresh backend and keeps its documents under its own root document.

#include "docstore/documentstore.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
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
// `last` with a query result's `steps` applied one after another, as a list model applies
// them; nullopt, with the reason in `why`, at a step that does not fit the list as it is by
// then (an index outside it or naming another document, a removed document not as it was).
std::optional<QList<docstore::DocumentSnapshot>> stepsApplied(QList<docstore::DocumentSnapshot> last,
                                                              const QList<docstore::DocumentChange> &steps, std::string *why);

// A query listener's states as id lists; each state's steps, where the store gives them,
// must lead from the state before it to this one (a first state has none).
struct QueryStates {
    std::vector<QStringList> seen;
    int stepped = 0; // states that came with their steps
    QList<docstore::DocumentSnapshot> last;

    auto recorder()
    {
        return [this](const docstore::QuerySnapshot &s) {
            if (s.changes) {
                std::string why;
                const std::optional<QList<docstore::DocumentSnapshot>> applied = stepsApplied(last, *s.changes, &why);
                EXPECT_FALSE(seen.empty()) << "a first state with steps";
                EXPECT_TRUE(applied.has_value()) << "state " << seen.size() << ": " << why;
                if (applied) {
                    EXPECT_EQ(*applied, s.documents) << "state " << seen.size();
                }
                ++stepped;
            }
            last = s.documents;
            QStringList ids;
            for (const docstore::DocumentSnapshot &d : s.documents)
                ids.append(d.id());
            seen.push_back(ids);
        };
    }
};

} // namespace zuvek::test
