#pragma once
// A fuzz input as a text: the first byte chooses how the rest is read, as UTF-8 (even) or as
// raw UTF-16 code units (odd), which may hold unpaired surrogates as a pasted text can.
#include <QString>
#include <cstdint>
#include <cstring>

inline QString fuzz_text(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    if (!(data[0] & 1))
        return QString::fromUtf8(rest, n);
    QString text;
    text.resize(n / 2);
    std::memcpy(text.data(), rest, size_t(n / 2) * 2);
    return text;
}
