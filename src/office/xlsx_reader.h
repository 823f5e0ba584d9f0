#pragma once
// A small reader for the first worksheet of an .xlsx workbook: cell values as the texts a
// table shows, row by row from the top, so a caller can stop as soon as it has what it
// needs. Hostile or wrong files fail with a readable reason, never with a crash, a hang
// or unbounded memory: every part is inflated through a counting device with hard limits,
// which also bounds what the XML reader is given to parse in one read, all parts together.
// Parts are read in UTF-8 or UTF-16 (either byte order, with a byte order mark or without),
// a UTF-16 part counted as the same part in UTF-8; a part in any other encoding is refused
// before it is parsed.
#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vm::office {

// what() is the reason in Chinese (UTF-8), ready to follow "读取Excel文件失败: ".
class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString &reason);
    QString reason() const;
};

struct XlsxValue {
    enum class Type { Empty, Integer, Number, Text, Boolean, Error, DateTime };
    Type type = Type::Empty;
    // Integer: decimal digits ("0", "-12"); Number: the shortest round-trip text ("0.5",
    // "1.0", "5e-05"); Text as stored; Boolean "True"/"False"; Error its code ("#DIV/0!");
    // DateTime "YYYY-MM-DD HH:MM:SS", or "HH:MM:SS" for a time of day without a date.
    QString text;
    bool empty() const { return type == Type::Empty; }
};

struct XlsxCell {
    int column = 0;  // 0 is column A
    XlsxValue value;
};

struct XlsxRow {
    int index = -1;               // 0 is worksheet row 1
    std::vector<XlsxCell> cells;  // non-empty cells only, by column, each column once
                                  // (a column written twice keeps its later value)
    // The value in that column, or null when the cell is empty.
    const XlsxValue *at(int column) const;
};

struct XlsxLimits {
    qint64 part_bytes = 64ll << 20;  // inflated size of any one part, counted while inflating
    // The most text (UTF-16 units) that the values one reader hands out hold together, and
    // never more than part_bytes: cells that refer to one shared string again and again
    // yield no more than a sheet holding that text itself could. A caller that shows what
    // it reads sets less.
    qint64 text_total = 64ll << 20;
    qint64 text_run = 1ll << 20;  // bytes between two markup starts (Excel cells hold 32767 chars)
    int depth = 128;              // element nesting
    int zip_entries = 100000;
    // What one read parses, all parts together, so that no workbook, however small, keeps
    // the XML reader busy for more than about a second: the inflated bytes of the parts
    // opened before the worksheet (relationships, workbook, styles, shared strings), each
    // whole as it is opened, and of the worksheet as far as it is read; and the markup in
    // them: tags, comments, processing instructions, entity and character references,
    // attributes. The XML reader takes up to half a microsecond for each piece of markup
    // and about 20 ns for a byte of text. Some 300 000 distinct shared strings still fit.
    qint64 read_bytes = 24ll << 20;
    qint64 read_marks = 1500000;
    int attributes = 32;  // on one element (the XML reader compares them pairwise)
    int namespaces = 32;  // declarations in scope at once (each prefix is looked up among them)
};

class XlsxReader {
public:
    // Opens the workbook and positions before the first row of its first worksheet.
    // Throws XlsxError.
    explicit XlsxReader(const QString &path, const XlsxLimits &limits = {});
    // The same for a workbook held in memory.
    explicit XlsxReader(const QByteArray &data, const XlsxLimits &limits = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // The next worksheet row, in order and without gaps (a row the sheet leaves out comes
    // as a row without cells). False after the last row that the sheet holds. Throws
    // XlsxError when the sheet turns out damaged (a row of more cells than the sheet has
    // columns among them) or the values pass the text limit; the reader is spent after that.
    bool next_row(XlsxRow &row);

    // In the rows read after this call, cells from column `count` on (0 is column A) are
    // passed over: their values are neither looked at nor handed out. All columns by default.
    void keep_columns(int count);

    QString sheet_name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace vm::office
