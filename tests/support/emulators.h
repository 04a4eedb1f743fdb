#pragma once
// The cloud emulators as child processes of a test executable: the Cloud Firestore
// emulator (Debian package google-cloud-cli-firestore-emulator) and the Firebase
// Authentication emulator (firebase-tools, installed by scripts/emulators.sh into
// .emulators/). Each is started on a free loopback port on first use, once per executable,
// and stopped when the tests end (or killed with the test process if it dies).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

namespace zuvek::test {

class EmulatorProcess {
public:
    EmulatorProcess(QString name, QString program, QStringList arguments, QString workDir = {});
    ~EmulatorProcess();
    // Starts and waits until `readyPath` answers over HTTP on `port`; throws std::runtime_error
    // with the emulator's output when it does not come up.
    void start(int port, const QString &readyPath, int timeoutMs);
    void stop();
    bool running() const;
    // Freezes the emulator (SIGSTOP to its process group) or lets it go on (SIGCONT): it
    // keeps its connections but answers nothing meanwhile.
    void freeze(bool frozen);

private:
    QString name_, program_, workDir_;
    QStringList arguments_;
    std::unique_ptr<QProcess> process_;
};

// A free TCP port on 127.0.0.1 (taken from the system and released again).
int freeLoopbackPort();

// Sends an HTTP request to the emulator and returns the status code (0 when unreachable).
int httpRequest(const QByteArray &method, const QString &url, const QByteArray &body = {},
                QByteArray *response = nullptr, const QByteArray &bearer = {});

class FirestoreEmulator {
public:
    static FirestoreEmulator &instance(); // started on first use
    QString host() const;                 // "127.0.0.1:<port>"
    // Stops the emulator and starts it again on the same port; the documents of
    // `keepProject` are carried over (exported before the stop, imported at the start).
    // `whileDown` runs in between.
    void restart(const QString &keepProject = {}, const std::function<void()> &whileDown = {});
    // Access rules for one project (each project id is a database of its own).
    void loadRules(const QString &projectId, const QString &rules);
    void clear(const QString &projectId);
    // Holds every answer back (writes stay unconfirmed) until thawed.
    void freeze(bool frozen) { process_->freeze(frozen); }

private:
    FirestoreEmulator();
    void launch(const QString &seed);
    int port_ = 0;
    std::unique_ptr<EmulatorProcess> process_;
    QString exportDir_;
    QMap<QString, QString> rules_;
};

class AuthEmulator {
public:
    static AuthEmulator &instance(); // started on first use
    QString host() const;            // "127.0.0.1:<port>"
    // E-mail enumeration protection of a project (on in new cloud projects).
    void setEmailPrivacy(const QString &projectId, bool improved);
    // The out-of-band codes (verification, reset) the emulator "sent", as JSON.
    QByteArray oobCodes(const QString &projectId);
    // Marks an address verified, as following the mailed link would.
    void verifyEmail(const QString &projectId, const QString &email);

private:
    AuthEmulator();
    int port_ = 0;
    std::unique_ptr<EmulatorProcess> process_;
    QString workDir_;
};

// Stops whatever emulators were started, at the end of the test program.
void stopEmulators();

} // namespace zuvek::test
