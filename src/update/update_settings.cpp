/*
 * Turns the build's compile-time strings into an UpdateSettings, cutting both probe lists at "|"
 * and leaving extra_ca_certificates empty.
 */
#include "update/update_settings.h"

#include "update_build_settings.h"

namespace vm::update {

UpdateSettings compiled_settings()
{
    UpdateSettings s;
    s.app_id = QStringLiteral(VELMORA_APP_ID);
    s.update_check_url = QStringLiteral(VELMORA_UPDATE_CHECK_URL);
    s.website_url = QStringLiteral(VELMORA_WEBSITE_URL);
    const QString dns = QStringLiteral(VELMORA_DNS_PROBES);
    // Empty pieces are dropped and blanks trimmed, so "a|| b" gives hosts "a" and "b".
    for (const QString &h : dns.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        s.dns_probes.append({h.trimmed(), 53});
    const QString urls = QStringLiteral(VELMORA_PROBE_URLS);
    for (const QString &u : urls.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        s.test_urls.append(u.trimmed());
    return s;
}

}  // namespace vm::update
