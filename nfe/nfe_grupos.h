/*
 * Declares six small value groups, each as a field list with a Visit that forwards to VisitValues.
 * D entries are the date-times (dVenc, DtHrAutorizacao), which the dump writes with Date and
 * leaves out when zero. None of these groups has an S entry. TTPag is the only one with a nested
 * group, its card, which is created with the payment and visited after its own values.
 */
#pragma once

// Small groups of the invoice: instalments (dup), payments (pag, card), observations (obsCont), export data,
// the authorisation protocol.

#include <memory>

#include "nfe/nfe_types.h"

namespace nfe {

// dup: one instalment of the bill.
class TTitulo {
// A zero dVenc is left out of the dump like any unset date-time.
#define NFE_TTITULO_FIELDS(P, D, S)                                                                                    \
    P(double, vDup)                                                                                                    \
    P(QString, nDup)                                                                                                   \
    D(TDateTime, dVenc)
    NFE_DECLARE_FIELDS(NFE_TTITULO_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// obsCont: a free observation field.
class TObsCont {
#define NFE_TOBSCONT_FIELDS(P, D, S)                                                                                   \
    P(QString, xCampo)                                                                                                 \
    P(QString, xTexto)
    NFE_DECLARE_FIELDS(NFE_TOBSCONT_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// exporta.
class TExporta {
#define NFE_TEXPORTA_FIELDS(P, D, S)                                                                                   \
    P(QString, UFEmbarq)                                                                                               \
    P(QString, xLocEmbarq)
    NFE_DECLARE_FIELDS(NFE_TEXPORTA_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// The authorisation protocol (protNFe/infProt). A zero DtHrAutorizacao means none was read.
class TProtocolo {
// nProt is independent of the date; the dump shows each one only when it is set.
#define NFE_TPROTOCOLO_FIELDS(P, D, S)                                                                                 \
    D(TDateTime, DtHrAutorizacao)                                                                                      \
    P(QString, nProt)
    NFE_DECLARE_FIELDS(NFE_TPROTOCOLO_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// card: card data of a payment.
class Tcard {
#define NFE_TCARD_FIELDS(P, D, S)                                                                                      \
    P(QString, CNPJ)                                                                                                   \
    P(QString, cAut)                                                                                                   \
    P(int, tBand)
    NFE_DECLARE_FIELDS(NFE_TCARD_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// pag: one payment (consumer invoices); owns its card.
class TTPag {
#define NFE_TTPAG_FIELDS(P, D, S)                                                                                      \
    P(double, vPag)                                                                                                    \
    P(int, tPag)
    NFE_DECLARE_FIELDS(NFE_TTPAG_FIELDS)
public:
    Tcard& card() const {
        // Returns a mutable card even from a const payment. Fcard is allocated when the payment is
        // constructed, so a constructed payment has a card.
        return *Fcard;
    }

    template <class V> void Visit(V& v) const {
        VisitValues(v);
        // The card is entered for every payment, but a card whose values are all unset adds no
        // lines, since Group writes nothing itself.
        v.Group("card", card());
    }

private:
    // The unique_ptr member leaves TTPag without an implicit copy; the card belongs to its
    // payment.
    std::unique_ptr<Tcard> Fcard = std::make_unique<Tcard>();
};

} // namespace nfe
