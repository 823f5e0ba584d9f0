#pragma once
// A tiny HTTP(S) server on 127.0.0.1 for the update-check tests: fixed answers per path,
// a record of every request, optional silence to test time-outs and aborts.
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

struct FakeAnswer {
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    FakeAnswer(int status = 200, QByteArray reason = "OK", QByteArray body = {},
               Headers headers = {}, bool silent = false)
        : status(status), reason(std::move(reason)), body(std::move(body)),
          headers(std::move(headers)), silent(silent)
    {}
    int status;
    QByteArray reason;
    QByteArray body;
    Headers headers;
    bool silent;  // accept the request and never answer
};

struct FakeRequest {
    QByteArray method;
    QByteArray target;                      // path and query as sent
    QHash<QByteArray, QByteArray> headers;  // lower-case names
};

class FakeService : public QObject {
    Q_OBJECT
public:
    // tls: serve HTTPS with the given certificate (default: the test authority's server cert).
    explicit FakeService(bool tls = true, const QString &cert = QString(),
                         const QString &key = QString());
    quint16 port() const;
    QString base() const;  // "https://127.0.0.1:PORT"
    void answer(const QByteArray &path, FakeAnswer a) { m_answers.insert(path, a); }
    QList<FakeRequest> requests;

    static QSslCertificate test_ca();

private:
    void on_connection(QTcpSocket *s);
    QTcpServer *m_server = nullptr;
    bool m_tls;
    QHash<QByteArray, FakeAnswer> m_answers;
};

// A listening TCP socket that accepts connections and counts them.
class FakeResolver : public QObject {
    Q_OBJECT
public:
    FakeResolver();
    quint16 port() const { return m_server.serverPort(); }
    int accepted = 0;

private:
    QTcpServer m_server;
};

// A loopback port with nothing listening on it.
quint16 closed_port();
