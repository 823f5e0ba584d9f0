/*
 * Decides whether the network is up by trying cheap TCP connections first and HTTPS HEAD requests
 * only when none of those connects. The calling thread blocks throughout: the TCP step waits on
 * its socket, the HEAD step runs a local event loop. The TLS settings built here serve both these
 * requests and the update query.
 */
#include "update/client_api.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpSocket>

namespace vm::update {

QSslConfiguration ssl_configuration(const UpdateSettings &settings)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    if (!settings.extra_ca_certificates.isEmpty()) {
        // setCaCertificates replaces the whole list, so the extra roots are appended to the
        // existing ones.
        QList<QSslCertificate> roots = conf.caCertificates();
        roots += settings.extra_ca_certificates;
        conf.setCaCertificates(roots);
    }
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return conf;
}

namespace {

bool tcp_probe(const TcpProbe &p)
{
    QTcpSocket s;
    s.connectToHost(p.host, p.port);
    const bool ok = s.waitForConnected(500);
    s.abort();  // close at once, nothing sent
    return ok;
}

// true: a server answered with a status below 500 (after redirects).
bool head_probe(QNetworkAccessManager &nam, const QString &url, const UpdateSettings &settings,
                double max_timeout)
{
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("User-Agent", "Mozilla/5.0 (Network-Check)");
    req.setRawHeader("Accept", "*/*");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(int(max_timeout * 1000));
    req.setSslConfiguration(ssl_configuration(settings));
    QNetworkReply *reply = nam.head(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the request has already finished, its signal is past and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    // 404 or 405 proves that a server was reached and counts as up; 503, or no status at all after
    // a timeout or failed handshake, does not.
    return status.isValid() && status.toInt() > 0 && status.toInt() < 500;
}

}  // namespace

bool check_network(const UpdateSettings &settings, double max_timeout,
                   const std::atomic<bool> *cancel)
{
    // A null cancel means the test cannot be cancelled; a probe already running is not
    // interrupted.
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    for (const TcpProbe &p : settings.dns_probes) {
        if (cancelled())
            return false;
        if (tcp_probe(p))
            return true;
    }
    if (settings.test_urls.isEmpty())
        return false;
    QNetworkAccessManager nam;
    for (const QString &url : settings.test_urls) {
        if (cancelled())
            return false;
        if (head_probe(nam, url, settings, max_timeout))
            return true;
    }
    return false;
}

}  // namespace vm::update
