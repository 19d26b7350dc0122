#pragma once

// The elements the published NF-e layout requires to carry a value: a write that would leave one of them
// empty (or out, in layout 2.00) fails instead of handing back a document the tax authority refuses. A value
// holding a character XML 1.0 cannot carry fails the write the same way.

#include <QStringView>

#include "platform/rtl/exceptions.h"

namespace nfe::escrita {

// Whether the element `nome` under an element named `pai` must not be empty. Elements whose type admits an
// empty text (the ones written through the empty-value marker) are not listed.
bool ElementoObrigatorio(QStringView pai, QStringView nome);

// The failure of such a write; the additional-information writer lets it end the write like any other.
class EElementoRecusado : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

} // namespace nfe::escrita
