#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/mutex.h"
#include "desktop/single_instance.h"
#include "storage/utf8_path.h"

namespace rr {

namespace {

// The one message a later start sends.
constexpr char kComeToFront[] = "front\n";

// How long a later start tries to reach the holder: it may have taken the lock a moment ago and
// not be listening yet.
constexpr int kHandOverMs = 5000;
constexpr int kRetryMs = 100;

// A program that has just made the lock file writes its record into it at once; one that is still
// unreadable after this pause was cut short.
constexpr int kFreshLockMs = 200;

// How long a start waits while another start takes an abandoned lock over.
constexpr int kTakeOverMs = 1000;

// Asks the program listening under `name` to come to the front; answers whether it was reached.
bool hand_over(const QString& name) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kHandOverMs) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kRetryMs)) {
            socket.write(kComeToFront);
            const bool sent = socket.waitForBytesWritten(kHandOverMs);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(kRetryMs);
    }
    return false;
}

// Removes what stands at `path` when no running program holds it, and takes the lock. Qt's own
// check cannot read the holder of an empty or garbled file and so never calls it stale; the
// removal itself is the test of a live holder, who keeps the file locked (Unix) or open (Windows)
// so that it cannot be removed. The guard beside the lock, Qt's own, keeps two starts from
// removing each other's new lock.
bool take_over_abandoned(QLockFile& lock, const std::filesystem::path& path) {
    QLockFile guard(lock.fileName() + QStringLiteral(".rmlock"));
    if (!guard.tryLock(kTakeOverMs)) return false;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::filesystem::remove(path, error);  // only an empty folder goes
    } else {
        qint64 holder = 0;
        QString host_name;
        QString app_name;
        if (!lock.getLockInfo(&holder, &host_name, &app_name)) QThread::msleep(kFreshLockMs);
        lock.removeStaleLockFile();
    }
    return lock.tryLock(0);
}

}  // namespace

struct SingleInstance::Impl {
    explicit Impl(const std::filesystem::path& lock_file, QString server_name)
        : lock(QString::fromStdString(utf8_from_path(lock_file))), name(std::move(server_name)) {}

    QLockFile lock;
    QString name;
    Mutex release_mutex;
};

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const std::filesystem::path& lock_file,
                                            const std::string& name) {
    // A first start in a new folder makes the site directory here, before anything else does:
    // a lock that cannot be made would leave this program, and a second start, unguarded.
    std::error_code made;
    std::filesystem::create_directories(lock_file.parent_path(), made);
    auto impl = std::make_unique<Impl>(lock_file, QString::fromStdString(name));
    // A lock is stale only when no running program holds it, however old it is.
    impl->lock.setStaleLockTime(0);
    bool taken = impl->lock.tryLock(0);
    if (!taken && impl->lock.error() == QLockFile::LockFailedError) {
        taken = take_over_abandoned(impl->lock, lock_file);
    }
    if (taken || impl->lock.error() != QLockFile::LockFailedError) {
        return {Outcome::taken,
                std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl)))};
    }
    std::error_code error;
    if (std::filesystem::is_directory(lock_file, error))
        return {Outcome::folder_in_the_way, nullptr};
#ifdef _WIN32
    // The system lets only the program the user just started take the focus; pass that on.
    qint64 holder = 0;
    QString host_name;
    QString app_name;
    if (impl->lock.getLockInfo(&holder, &host_name, &app_name)) {
        AllowSetForegroundWindow(static_cast<DWORD>(holder));
    }
#endif
    if (hand_over(impl->name)) return {Outcome::handed_over, nullptr};
    return {Outcome::holder_silent, nullptr};
}

void SingleInstance::listen(std::function<void()> come_to_front) {
    auto* server = new QLocalServer(QCoreApplication::instance());
    // A program that was killed leaves its socket behind on Unix; this one holds the lock now.
    QLocalServer::removeServer(impl_->name);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(impl_->name)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, come_to_front] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, come_to_front] {
                try {
                    if (socket->readAll().contains('\n')) come_to_front();
                } catch (...) {
                    // The running program goes on as it was; the later start has ended anyway.
                }
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::release() {
    MutexLock lock(impl_->release_mutex);
    impl_->lock.unlock();
}

}  // namespace rr
