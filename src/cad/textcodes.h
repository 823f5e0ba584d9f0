#pragma once
// Texts as the layer measures and draws them: the formatting codes of multiline texts and
// the special characters of single-line ones taken out, the escapes of DXF strings, and
// the width and box of a text as the renderer's font sets it. Every function here takes
// time in proportion to its text, whatever codes it holds or leaves unclosed.
#include <QString>
#include <QStringList>
#include <QStringView>

#include "cad/geom.h"

namespace vm::cad {

// Advance of a text line in drawing units, as the renderer's font draws it (full width for
// CJK and most symbols, narrower for Latin).
double text_width_estimate(const QString &line, double height, double width_factor = 1.0);
// The plain lines of a multiline text's content: braces and the common formatting codes
// are taken out, paragraph (\P), column (\N) and dimension-line (\X) breaks start a line.
// A code that is never closed by its ';' is text as written.
QStringList mtext_plain_lines(const QString &content);
// Whether a content holds no code at all, being then its own single plain line.
bool mtext_is_plain(const QString &content);
// Special characters of single-line texts (%%c, %%d, %%p, %%%).
QString text_plain(const QString &content);
// The box of a text of that size placed by its attachment (1..9) at `at`, rotated.
Box text_box(const QStringList &lines, const Point &at, double height, double rotation,
             int attachment, double width_factor = 1.0);
// The same for `lines` lines whose widest is w wide (its width found once for a text that
// only moves).
Box text_box(double w, int lines, const Point &at, double height, double rotation, int attachment);
// The box of a multiline text's content so placed: text_box of its plain lines, a content
// without codes measured as it stands (no list of lines made).
Box mtext_box(const QString &content, const Point &at, double height, double rotation,
              int attachment);

// The escape "\U+XXXX" of a DXF string: a capital U, a plus and exactly four hexadecimal
// digits in capitals, as DXF writers write it and ezdxf reads it; anything else ("\u+0041",
// "\U+0x41", "\U+ 41 ", "\U++041", "\U+00e9") is text as written. The code unit it stands
// for when one starts at i, else -1. Its length is kUnicodeEscapeSize.
int unicode_escape_at(QStringView s, qsizetype i);
constexpr qsizetype kUnicodeEscapeSize = 7;
// The escape "\M+nXXXX" (n from 1 to 5, the page; four hexadecimal digits in capitals, the
// bytes): the page and the two bytes when one starts at i, else 0.
int multibyte_escape_at(QStringView s, qsizetype i, unsigned *bytes);
constexpr qsizetype kMultibyteEscapeSize = 8;

}  // namespace vm::cad
