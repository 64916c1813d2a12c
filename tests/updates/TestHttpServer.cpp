/*
 * Serves HTTP on a free loopback port for the update tests, over plain TCP or with TLS, and
 * records the head of every request it reads. Each accepted connection gathers bytes until a blank
 * line ends the head, appends that head to requests_ and passes the socket to the current
 * responder, if one is set. respondWith installs one fixed reply for every request. sendAndClose
 * and trickle are building blocks for responders; trickle sends a body one byte per timer tick.
 */
#include "TestHttpServer.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTimer>
#include <stdexcept>

namespace DewlightUpdates::Testing {

TestHttpServer::TestHttpServer() : server_(std::make_unique<QTcpServer>()) {
    listen();
}

TestHttpServer::TestHttpServer(const QSslCertificate& certificate, const QSslKey& key) {
    auto tls = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(configuration);
    server_ = std::move(tls);
    listen();
}

TestHttpServer::~TestHttpServer() = default;

void TestHttpServer::listen() {
    // The server is the connection's context, so the lambda stops being called once the server is
    // destroyed.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(),
                     [this] { accept(); });
    // Port 0 lets the system pick a free port, which url() later reads through port().
    if (!server_->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
}

void TestHttpServer::accept() {
    // Drains every pending connection, since one signal can stand for several.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Parenting ties each socket's lifetime to the server.
        socket->setParent(server_.get());
        // Shared so that every call of this connection's lambda appends to the same buffer.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            if (head->endsWith("\r\n\r\n"))
                return; // already answered; a body or a second request is not expected
            *head += socket->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Keeps the head through its blank line and drops any bytes read past it. The
            // truncated head then ends in CRLFCRLF, which the check above uses to ignore later
            // reads.
            head->truncate(end + 4);
            requests_.push_back(*head);
            if (respond_)
                respond_(*socket, *head);
        });
    }
}

void TestHttpServer::respondWith(QByteArray raw) {
    setResponder([raw = std::move(raw)](QTcpSocket& socket, const QByteArray&) {
        sendAndClose(socket, raw);
    });
}

QUrl TestHttpServer::url(const QString& path, const QString& scheme) const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

QByteArray TestHttpServer::response(int status, const QByteArray& body,
                                    const QByteArray& extraHeaders) {
    // Example: response(404, "no") gives "HTTP/1.1 404 Status\r\nContent-Length: 2\r\nConnection:
    // close\r\n\r\nno". extraHeaders goes in verbatim, so each of its lines must end in CRLF.
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

void sendAndClose(QTcpSocket& socket, const QByteArray& raw) {
    socket.write(raw);
    socket.disconnectFromHost();
}

void trickle(QTcpSocket& socket, const QByteArray& head, int count,
             std::chrono::milliseconds interval) {
    socket.write(head);
    // Parented to the socket, so the timer is deleted along with it.
    auto* timer = new QTimer(&socket);
    auto sent = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &socket, [&socket, timer, sent, count] {
        // With count 3, three ticks write one byte each and the fourth stops the timer and closes.
        // A count of 0 closes on the first tick.
        if (*sent == count) {
            timer->stop();
            socket.disconnectFromHost();
            return;
        }
        socket.write("x");
        ++*sent;
    });
    timer->start(interval);
}

} // namespace DewlightUpdates::Testing
