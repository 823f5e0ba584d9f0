#pragma once
// The errors the CAD application would raise to its automation client.
#include <QString>
#include <stdexcept>

namespace vm::cad {

class CadError : public std::runtime_error {
public:
    explicit CadError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace vm::cad
