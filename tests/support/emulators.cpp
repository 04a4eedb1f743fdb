/*
 * Runs the cloud emulators as child processes of the test program and talks to them over HTTP on
 * loopback. EmulatorProcess owns one QProcess: start() launches it in its own process group and
 * polls a URL through httpRequest until it answers 200, while stop() and freeze() signal that
 * whole group. FirestoreEmulator and AuthEmulator are created lazily by instance() into file-scope
 * unique_ptrs, and each takes a port from freeLoopbackPort before launching its program. A gtest
 * global environment resets both pointers in its TearDown, so the processes stop while the Qt
 * application still exists.
 */
#include "emulators.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef ZUVEK_SOURCE_DIR
#error "ZUVEK_SOURCE_DIR must name the project's source folder"
#endif

namespace zuvek::test {

namespace {

const char kFirestoreLauncher[] = "/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator";

QString firestoreLauncher()
{
    const QString fromEnv = qEnvironmentVariable("ZUVEK_FIRESTORE_EMULATOR");
    // An empty or unset ZUVEK_FIRESTORE_EMULATOR falls back to the fixed launcher path; any other
    // value replaces it.
    return fromEnv.isEmpty() ? QString::fromLatin1(kFirestoreLauncher) : fromEnv;
}

QString firebaseCli()
{
    // Built from the source folder given at compile time, so the CLI is found wherever the test
    // executable runs from.
    return QStringLiteral(ZUVEK_SOURCE_DIR "/.emulators/node_modules/.bin/firebase");
}

// Held here rather than as function statics so that stopEmulators can destroy them at a chosen
// moment; each reset runs the destructor, which stops the process.
std::unique_ptr<FirestoreEmulator> firestoreInstance;
std::unique_ptr<AuthEmulator> authInstance;

// Stops the emulators after the last test (a static destructor would run too late for Qt).
class StopAtEnd : public ::testing::Environment {
public:
    void TearDown() override { stopEmulators(); }
};
// Runs during static initialisation, before main calls InitGoogleTest; gtest takes ownership of
// the environment object.
[[maybe_unused]] const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new StopAtEnd);
    return true;
}();

} // namespace

// ---- EmulatorProcess ----

EmulatorProcess::EmulatorProcess(QString name, QString program, QStringList arguments, QString workDir)
    : name_(std::move(name)), program_(std::move(program)), workDir_(std::move(workDir)), arguments_(std::move(arguments))
{
}

EmulatorProcess::~EmulatorProcess()
{
    // stop() returns at once when nothing was started, so destroying an unused object is harmless.
    stop();
}

bool EmulatorProcess::running() const
{
    // False before the first start and after stop(), because process_ is then null.
    return process_ && process_->state() != QProcess::NotRunning;
}

void EmulatorProcess::start(int port, const QString &readyPath, int timeoutMs)
{
    // A second start first ends the previous child, so one object runs at most one process.
    stop();
    process_ = std::make_unique<QProcess>();
    // stderr joins stdout in one buffer, which readAll() below puts into the error message.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir_.isEmpty())
        process_->setWorkingDirectory(workDir_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The Firestore launcher runs "${JAVA} ... $*" from bash: with "exec java" the JVM
    // replaces the shell, so the process we stop is the emulator itself.
    env.insert(QStringLiteral("JAVA"), QStringLiteral("exec java"));
    process_->setProcessEnvironment(env);
    // The modifier runs in the forked child before exec; setpgid(0, 0) makes the group id equal
    // the child's pid, which is why the kill calls below can address the group as minus that pid.
    process_->setChildProcessModifier([] {
        ::setpgid(0, 0);                  // its own process group: stopped as a whole
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // and killed if the test program dies
    });
    process_->start(program_, arguments_);
    // Only checks that the program could be executed; readiness is checked by the loop that
    // follows.
    if (!process_->waitForStarted(10000))
        throw std::runtime_error((name_ + QStringLiteral(" could not be started: ") + process_->errorString()).toStdString());
    const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(readyPath);
    QDeadlineTimer deadline(timeoutMs);
    // httpRequest returns 0 while nothing listens, so this polls every 100 ms until the ready path
    // answers 200; with timeoutMs 60000 that is at most about 600 polls, fewer when requests
    // themselves take time.
    while (httpRequest("GET", url) != 200) {
        // An early exit is caught here, so a crashed emulator fails at once rather than after the
        // whole timeout; the output is read before stop() discards the QProcess.
        if (process_->state() == QProcess::NotRunning || deadline.hasExpired()) {
            const QString output = QString::fromLocal8Bit(process_->readAll());
            stop();
            throw std::runtime_error(
                (name_ + QStringLiteral(" did not come up on port %1:\n").arg(port) + output).toStdString());
        }
        QThread::msleep(100);
    }
}

void EmulatorProcess::freeze(bool frozen)
{
    if (running())
        ::kill(-pid_t(process_->processId()), frozen ? SIGSTOP : SIGCONT);
}

void EmulatorProcess::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // SIGTERM first for an orderly exit; if the group has not ended within 10 s it gets
        // SIGKILL and up to 5 s more is waited.
        const qint64 pid = process_->processId();
        ::kill(-pid_t(pid), SIGTERM);
        if (!process_->waitForFinished(10000)) {
            ::kill(-pid_t(pid), SIGKILL);
            process_->waitForFinished(5000);
        }
    }
    // Reset even when the child had already ended on its own, so running() reports false
    // afterwards.
    process_.reset();
}

// ---- helpers ----

int freeLoopbackPort()
{
    QTcpServer server;
    // Port 0 lets the system pick; the server closes when it leaves scope, so the port is free
    // again but may be taken by another program before the emulator binds it, which the Firestore
    // constructor retries.
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return server.serverPort();
}

int httpRequest(const QByteArray &method, const QString &url, const QByteArray &body, QByteArray *response,
                const QByteArray &bearer)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    // Bounds a request that gets no answer, for example against a frozen emulator, to 30 s.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is skipped when the reply has already finished, since its finished signal would not
    // come again to quit it.
    if (!reply->isFinished())
        loop.exec();
    if (response)
        *response = reply->readAll();
    // Without an HTTP status (connection refused, timeout) the attribute converts to 0, which
    // callers treat as not up.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

void stopEmulators()
{
    // Each reset runs a destructor that stops its process; a second call finds both pointers null
    // and does nothing.
    firestoreInstance.reset();
    authInstance.reset();
}

// ---- Firestore ----

FirestoreEmulator &FirestoreEmulator::instance()
{
    // If the constructor throws, the pointer stays null, so a later call tries to start the
    // emulator again.
    if (!firestoreInstance)
        firestoreInstance.reset(new FirestoreEmulator);
    return *firestoreInstance;
}

FirestoreEmulator::FirestoreEmulator()
{
    // Checked before any port is taken, so a missing install fails with an install hint rather
    // than a start error.
    if (!QFileInfo(firestoreLauncher()).isExecutable())
        throw std::runtime_error(
            ("The Cloud Firestore emulator is missing (" + firestoreLauncher()
             + "). Install the Debian package google-cloud-cli-firestore-emulator (scripts/deps.sh does).")
                .toStdString());
    // A port found free can be taken by another program before the emulator binds it:
    // such a start is tried again on another port.
    for (int attempt = 1;; ++attempt) {
        // Only the "Address already in use" text, which start() includes from the emulator's
        // output, is retried, on a new port each time and three attempts in all: clashes on
        // attempts 1 and 2 lead to a third port, a clash on attempt 3 is rethrown.
        port_ = freeLoopbackPort();
        try {
            launch({});
            return;
        } catch (const std::runtime_error &e) {
            if (attempt == 3 || !QString::fromUtf8(e.what()).contains(QLatin1String("Address already in use")))
                throw;
        }
    }
}

void FirestoreEmulator::launch(const QString &seed)
{
    QStringList args{QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(port_)};
    if (!seed.isEmpty())
        args.append(QStringLiteral("--seed_from_export=") + seed);
    // Each launch builds a fresh EmulatorProcess; assigning it destroys the previous one, which
    // start() or restart() has already stopped.
    process_ = std::make_unique<EmulatorProcess>(QStringLiteral("the Cloud Firestore emulator"), firestoreLauncher(), args);
    process_->start(port_, QStringLiteral("/"), 60000);
}

QString FirestoreEmulator::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void FirestoreEmulator::restart(const QString &keepProject, const std::function<void()> &whileDown)
{
    QString seed;
    if (!keepProject.isEmpty()) {
        // One temporary folder for all restarts, removed at program exit; each export gets its own
        // subfolder named by the current time in milliseconds.
        static QTemporaryDir exports;
        const QString dir = exports.filePath(QStringLiteral("export-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        QDir().mkpath(dir);
        const QJsonObject body{{QStringLiteral("database"), QStringLiteral("projects/%1/databases/(default)").arg(keepProject)},
                               {QStringLiteral("export_directory"), dir},
                               {QStringLiteral("export_name"), QStringLiteral("firestore_export")}};
        QByteArray answer;
        const int status = httpRequest("POST", QStringLiteral("http://%1/emulator/v1/projects/%2:export").arg(host(), keepProject),
                                       QJsonDocument(body).toJson(), &answer);
        if (status != 200)
            throw std::runtime_error("export failed: " + answer.toStdString());
        // The export writes under export_name inside export_directory, and this metadata file is
        // what the new process is seeded from.
        seed = dir + QStringLiteral("/firestore_export/firestore_export.overall_export_metadata");
    }
    // The export must come before the stop; whileDown then runs while the port is closed, and
    // launch() reuses port_.
    process_->stop();
    if (whileDown)
        whileDown();
    launch(seed);
    if (!keepProject.isEmpty()) {
        // The import finishes after the port opens: wait until the data is there.
        QDeadlineTimer deadline(30000);
        // Done once the list is non-empty, so the kept project needs at least one collection for
        // this wait to end before the 30 s deadline.
        for (;;) {
            QByteArray answer;
            httpRequest("POST", QStringLiteral("http://%1/v1/projects/%2/databases/(default)/documents:listCollectionIds").arg(host(), keepProject),
                        "{}", &answer, "owner");
            if (!QJsonDocument::fromJson(answer).object().value(QStringLiteral("collectionIds")).toArray().isEmpty())
                break;
            if (deadline.hasExpired())
                throw std::runtime_error("the restarted emulator did not load its data: " + answer.toStdString());
            QThread::msleep(100);
        }
    }
    // The new process starts without rules, so every rule set loaded so far is sent again.
    for (auto it = rules_.cbegin(); it != rules_.cend(); ++it)
        loadRules(it.key(), it.value());
}

void FirestoreEmulator::loadRules(const QString &projectId, const QString &rules)
{
    // Stored before the request, so restart() sends it again even if this upload was refused.
    rules_[projectId] = rules; // loaded again after a restart
    const QJsonObject file{{QStringLiteral("name"), QStringLiteral("firestore.rules")}, {QStringLiteral("content"), rules}};
    const QJsonObject body{
        {QStringLiteral("rules"), QJsonObject{{QStringLiteral("files"), QJsonArray{file}}}}};
    QByteArray answer;
    const int status = httpRequest("PUT", QStringLiteral("http://%1/emulator/v1/projects/%2:securityRules").arg(host(), projectId),
                                   QJsonDocument(body).toJson(), &answer);
    if (status != 200)
        throw std::runtime_error("the rules were not accepted: " + answer.toStdString());
}

void FirestoreEmulator::clear(const QString &projectId)
{
    // The status is not checked; a failed clear goes unnoticed.
    httpRequest("DELETE", QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host(), projectId));
}

// ---- Authentication ----

AuthEmulator &AuthEmulator::instance()
{
    // If the constructor throws, the pointer stays null, so a later call tries to start the
    // emulator again.
    if (!authInstance)
        authInstance.reset(new AuthEmulator);
    return *authInstance;
}

AuthEmulator::AuthEmulator()
{
    if (!QFileInfo(firebaseCli()).isExecutable())
        throw std::runtime_error(("The Authentication emulator is missing (" + firebaseCli()
                                  + "). Run scripts/emulators.sh (scripts/test.sh does) to install firebase-tools.")
                                     .toStdString());
    // A function-local static, so firebase.json and the CLI's logs outlive the constructor and are
    // removed at program exit.
    static QTemporaryDir dir; // firebase.json and the CLI's log files
    workDir_ = dir.path();
    port_ = freeLoopbackPort();
    // The CLI's hub and log ports are set too, so that two test programs can run at once.
    const QJsonObject config{
        {QStringLiteral("emulators"),
         QJsonObject{{QStringLiteral("auth"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port_}}},
                     {QStringLiteral("hub"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), freeLoopbackPort()}}},
                     {QStringLiteral("logging"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), freeLoopbackPort()}}},
                     {QStringLiteral("ui"), QJsonObject{{QStringLiteral("enabled"), false}}}}}};
    QFile f(dir.filePath(QStringLiteral("firebase.json")));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write firebase.json");
    f.write(QJsonDocument(config).toJson());
    f.close();
    process_ = std::make_unique<EmulatorProcess>(
        QStringLiteral("the Firebase Authentication emulator"), firebaseCli(),
        QStringList{QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"), QStringLiteral("--project"),
                    QStringLiteral("demo-zuvek"), QStringLiteral("--config"), f.fileName()},
        workDir_);
    // Up to 120 s for the CLI to answer on the auth port.
    process_->start(port_, QStringLiteral("/"), 120000);
}

QString AuthEmulator::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void AuthEmulator::setEmailPrivacy(const QString &projectId, bool improved)
{
    const QJsonObject body{{QStringLiteral("emailPrivacyConfig"), QJsonObject{{QStringLiteral("enableImprovedEmailPrivacy"), improved}}}};
    QByteArray answer;
    if (httpRequest("PATCH", QStringLiteral("http://%1/emulator/v1/projects/%2/config").arg(host(), projectId),
                    QJsonDocument(body).toJson(), &answer)
        != 200)
        throw std::runtime_error("the emulator refused the project settings: " + answer.toStdString());
}

QByteArray AuthEmulator::oobCodes(const QString &projectId)
{
    QByteArray answer;
    httpRequest("GET", QStringLiteral("http://%1/emulator/v1/projects/%2/oobCodes").arg(host(), projectId), {}, &answer);
    return answer;
}

void AuthEmulator::verifyEmail(const QString &projectId, const QString &email)
{
    // Every VERIFY_EMAIL code for the address is applied, with the address compared
    // case-insensitively; when there is none, nothing is sent.
    const QJsonArray codes = QJsonDocument::fromJson(oobCodes(projectId)).object().value(QStringLiteral("oobCodes")).toArray();
    for (const QJsonValue &v : codes) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("requestType")).toString() != QLatin1String("VERIFY_EMAIL")
            || c.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonObject body{{QStringLiteral("oobCode"), c.value(QStringLiteral("oobCode"))}};
        QByteArray answer;
        // Posting the code to accounts:update applies it; the answer and status are not checked.
        httpRequest("POST",
                    QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:update?key=test-api-key").arg(host()),
                    QJsonDocument(body).toJson(), &answer);
    }
}

} // namespace zuvek::test
