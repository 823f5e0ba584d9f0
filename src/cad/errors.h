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

// A refusal by design: ScaleEntity or Explode would leave an entity that cannot be saved and
// read back as it is (a size of 0, a number past the double range), so nothing was changed.
// Whoever catches CadError catches it too.
class CadRefusal : public CadError {
public:
    using CadError::CadError;
};

}  // namespace vm::cad
