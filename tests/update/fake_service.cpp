/*
 * Serves canned replies over loopback HTTP or HTTPS so that update checks can run without an
 * outside network. The constructor starts listening, and accepted sockets go to on_connection,
 * which gathers bytes until a request head is complete, records it in requests and looks up the
 * reply by path. Everything is driven by signals, so the thread owning the service must keep its
 * event loop running while a client waits.
 */
#include "fake_service.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

static QByteArray read_file(const QString &p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QSslCertificate FakeService::test_ca()
{
    return QSslCertificate(read_file(QStringLiteral(VELMORA_TEST_CERTS "/ca.pem")), QSsl::Pem);
}

FakeService::FakeService(bool tls, const QString &cert, const QString &key) : m_tls(tls)
{
    if (tls) {
        auto *server = new QSslServer(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(
            read_file(cert.isEmpty() ? QStringLiteral(VELMORA_TEST_CERTS "/server.pem") : cert),
            QSsl::Pem));
        conf.setPrivateKey(QSslKey(
            read_file(key.isEmpty() ? QStringLiteral(VELMORA_TEST_CERTS "/server.key") : key),
            QSsl::Rsa, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(conf);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // With TLS, a socket becomes pending after its handshake, later than the raw TCP connection,
    // hence this signal instead of newConnection.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection())
            on_connection(s);
    });
    // Port 0 lets the system pick a free port, so port() and base() have a value to report only
    // after this call.
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeService::port() const { return m_server->serverPort(); }

QString FakeService::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

void FakeService::on_connection(QTcpSocket *s)
{
    // One buffer per socket, because a request head may arrive split over several reads; it is
    // freed together with the socket.
    auto *buffer = new QByteArray;
    connect(s, &QObject::destroyed, [buffer] { delete buffer; });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
        buffer->append(s->readAll());
        while (true) {
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->remove(0, end + 4);
            FakeRequest r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int c = lines[i].indexOf(':');
                if (c > 0)
                    r.headers.insert(lines[i].left(c).trimmed().toLower(),
                                     lines[i].mid(c + 1).trimmed());
            }
            requests.append(r);
            // Answers are keyed without the query: "/a?x=1" is looked up as "/a", while the
            // recorded target keeps both.
            const QByteArray path = r.target.split('?').value(0);
            const FakeAnswer a =
                m_answers.value(path, FakeAnswer{404, "Not Found", "{}", {}, false});
            // The request is already recorded and the socket stays open, so the client is left
            // waiting.
            if (a.silent)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
            for (const auto &h : a.headers)
                out += h.first + ": " + h.second + "\r\n";
            out += "Content-Length: " + QByteArray::number(r.method == "HEAD" ? 0 : a.body.size()) +
                   "\r\n";
            out += "Content-Type: application/json\r\nConnection: close\r\n\r\n";
            if (r.method != "HEAD")
                out += a.body;
            s->write(out);
            s->disconnectFromHost();
        }
    });
}

FakeResolver::FakeResolver()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            ++accepted;
            s->close();
            s->deleteLater();
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 closed_port()
{
    // Binding briefly yields a port number that was free; closing the socket makes later
    // connections to it fail.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}
