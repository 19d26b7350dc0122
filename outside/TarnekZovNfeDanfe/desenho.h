#pragma once

// The DANFE's drawing: one or more A4 portrait pages painted with Qt on any paint device (a PDF writer or a
// printer).

#include <QString>

class QPagedPaintDevice;

namespace nfe {
struct TDanfeParam;
class TNotaFiscalEletronica;
}

namespace danfe {

// Reads the block's NF-e into the invoice model (what does not read is left blank). Returns the access key read,
// empty when the document gave none.
QString Le(const nfe::TDanfeParam& param, nfe::TNotaFiscalEletronica& nota);
// Paints an invoice read by Le.
void Desenha(const nfe::TDanfeParam& param, nfe::TNotaFiscalEletronica& nota, const QString& chave,
             QPagedPaintDevice& dispositivo);
// Both at once; returns the key read.
QString Desenha(const nfe::TDanfeParam& param, QPagedPaintDevice& dispositivo);

} // namespace danfe
