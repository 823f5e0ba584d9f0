#pragma once
// DXF input and output of drawing documents.
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace vm::cad {

class Document;

// Writes a UTF-8 DXF (AutoCAD 2007 format) completely or not at all: the text goes to a
// temporary file beside the target, which replaces the target only when it is complete.
void write_dxf(const Document &doc, const QString &path);
// The same text written to an open device (in memory, for checks).
void write_dxf(const Document &doc, QIODevice &device);
// Reads a DXF file into an empty document: tables, blocks and model-space entities of the
// kinds the layer knows; unknown entities and objects are skipped with a log line. A
// missing, truncated or damaged file fails with CadError.
// Blocks that insert one another in a cycle make the file damaged, and so does an INSERT
// of a block the file does not define. A leading UTF-8 byte-order mark is accepted.
void read_dxf(Document &doc, const QString &path);
// The same from bytes already in memory; path names the drawing in errors.
void read_dxf_data(Document &doc, const QByteArray &data, const QString &path);

}  // namespace vm::cad
