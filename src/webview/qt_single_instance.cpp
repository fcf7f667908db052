#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

#include "storage/utf8_path.h"
#include "webview/single_instance.h"

namespace rr {

namespace {

// The one message a later start sends.
constexpr char kComeToFront[] = "front\n";

// How long a later start tries to reach the holder: it may have taken the lock a moment ago and
// not be listening yet.
constexpr int kHandOverMs = 5000;
constexpr int kRetryMs = 100;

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

}  // namespace

struct SingleInstance::Impl {
    explicit Impl(const std::filesystem::path& lock_file, QString server_name)
        : lock(QString::fromStdString(utf8_from_path(lock_file))), name(std::move(server_name)) {}

    QLockFile lock;
    QString name;
    std::mutex release_mutex;
};

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& lock_file,
                                                      const std::string& name) {
    auto impl = std::make_unique<Impl>(lock_file, QString::fromStdString(name));
    // A lock is stale only when the program that made it no longer runs, however old it is.
    impl->lock.setStaleLockTime(0);
    if (impl->lock.tryLock(0) || impl->lock.error() != QLockFile::LockFailedError) {
        return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl)));
    }
#ifdef _WIN32
    // The system lets only the program the user just started take the focus; pass that on.
    qint64 holder = 0;
    QString host_name;
    QString app_name;
    if (impl->lock.getLockInfo(&holder, &host_name, &app_name)) {
        AllowSetForegroundWindow(static_cast<DWORD>(holder));
    }
#endif
    hand_over(impl->name);
    return nullptr;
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
                if (socket->readAll().contains('\n')) come_to_front();
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::release() {
    std::lock_guard lock(impl_->release_mutex);
    impl_->lock.unlock();
}

}  // namespace rr
