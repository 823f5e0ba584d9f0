#pragma once
// The 40 normal-temperature top davits the condition diagram draws, keyed
// "常温吊柱W=500 S=800", in table order.
#include <QString>
#include <utility>
#include <vector>

#include "tab1_condition_diagram/tab1_fittings.h"

namespace vm::tab1 {

using DavitEntry = std::pair<QString, DavitSize>;
const std::vector<DavitEntry> &david_sta_size();
// The key of a lifting mass and reach: "常温吊柱W=" + W + " S=" + S.
QString davit_key(long long W, long long S);
// The row stored under a key; CalcError "吊柱尺寸表中没有该吊柱: <key>" for a key the
// table lacks (no nearest match).
const DavitSize &davit_row(const QString &key);
// The row of a lifting mass and reach as the form's texts: read as integers, so "0800" or
// full-width digits name the same davit. Fails like davit_row, or with CalcError on a text
// that is no integer.
const DavitSize &davit_row(const QString &lifting_mass, const QString &reach);

}  // namespace vm::tab1
