#pragma once
// Where the start-up update check looks. The program uses the values compiled into the
// build; tests hand in loopback addresses and their own certificate authority.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

namespace vm::update {

struct TcpProbe {
    QString host;  // numeric IPv4 address
    quint16 port = 53;
};

struct UpdateSettings {
    QString app_id;
    QString update_check_url;    // https://host/api/check-update
    QString website_url;         // https://host/
    QList<TcpProbe> dns_probes;  // two resolvers, tried first
    QStringList test_urls;       // three HTTPS addresses, HEAD requests
    // Extra trusted roots on top of the system's (tests use their own authority).
    QList<QSslCertificate> extra_ca_certificates;

    // A build without a service address skips the check altogether.
    bool configured() const { return !update_check_url.isEmpty(); }
};

// The settings compiled into this build.
UpdateSettings compiled_settings();

}  // namespace vm::update
