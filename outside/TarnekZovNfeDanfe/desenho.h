#pragma once

// The DANFE's drawing: one or more A4 portrait pages painted with Qt on any paint device (a PDF writer or a
// printer).

#include <QString>

class QPagedPaintDevice;

namespace nfe {
struct TDanfeParam;
}

namespace danfe {

// Reads the block's NF-e (what does not read is left blank) and paints it. Returns the access key read, empty
// when the document gave none.
QString Desenha(const nfe::TDanfeParam& param, QPagedPaintDevice& dispositivo);

} // namespace danfe
