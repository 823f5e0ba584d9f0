#pragma once
// Connectivity test run before the update query: two TCP probes to resolvers' DNS port,
// then HTTPS HEAD requests; true as soon as one probe shows the network is up.
#include <atomic>

#include "update/update_settings.h"

class QNetworkAccessManager;
class QSslConfiguration;

namespace vm::update {

// Blocking; call it on a worker thread. max_timeout (seconds) bounds each HTTPS probe;
// the TCP probes always wait 0.5 s. When cancel becomes true the test stops between
// probes and answers false.
bool check_network(const UpdateSettings &settings, double max_timeout = 3.0,
                   const std::atomic<bool> *cancel = nullptr);

// TLS settings of every request of the update check: the system's roots plus the extra ones.
QSslConfiguration ssl_configuration(const UpdateSettings &settings);

}  // namespace vm::update
