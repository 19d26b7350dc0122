/*
 * Holds the three totals groups of the invoice as plain value classes. Each class lists its values
 * once in a field macro, and NFE_DECLARE_FIELDS expands that list into a value-initialised field,
 * a reader and a direct setter per value, plus VisitValues, which hands every value to a visitor
 * in list order. Visit only forwards to VisitValues. The classes keep no state beyond their fields
 * and need no order of calls.
 */
#pragma once

// Totals of the invoice: ICMSTot, ISSQNtot and retTrib.

#include "nfe/nfe_types.h"

namespace nfe {

// Every value here is a double in a P entry, so each setter stores the number unchanged and no
// setter body is needed in a .cpp.
class TTotalICMS {
// Reordering these entries changes the order in which VisitValues reports them, and so the order
// of a dump. A new entry gets its storage, reader, setter and visit from this one line.
#define NFE_TTOTALICMS_FIELDS(P, D, S)                                                                                 \
    P(double, vFrete)                                                                                                  \
    P(double, vDesc)                                                                                                   \
    P(double, vOutro)                                                                                                  \
    P(double, vIPI)                                                                                                    \
    P(double, vBCST)                                                                                                   \
    P(double, vII)                                                                                                     \
    P(double, vProd)                                                                                                   \
    P(double, vBC)                                                                                                     \
    P(double, vNF)                                                                                                     \
    P(double, vICMS)                                                                                                   \
    P(double, vSeg)                                                                                                    \
    P(double, vST)                                                                                                     \
    P(double, vCOFINS)                                                                                                 \
    P(double, vPIS)                                                                                                    \
    P(double, vICMSDeson)                                                                                              \
    P(double, vFCPUFDest)                                                                                              \
    P(double, vICMSUFRemet)                                                                                            \
    P(double, vICMSUFDest)
    // Fields are value-initialised, so a total that was never set reads as 0.0.
    NFE_DECLARE_FIELDS(NFE_TTOTALICMS_FIELDS)
public:
    // Const: the visitor only reads the values, and changes go through the set_ members.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// A mixed group: besides doubles it holds the date dCompet and the text cRegTrib, which start
// value-initialised and as an empty string.
class TTotalISSQN {
// dCompet is a D entry, so VisitValues passes it to visitor.Date instead of visitor.Value. Turning
// it into P would make the dump treat it as a plain number.
#define NFE_TTOTALISSQN_FIELDS(P, D, S)                                                                                \
    P(double, vCOFINS)                                                                                                 \
    P(double, vServ)                                                                                                   \
    P(double, vPIS)                                                                                                    \
    P(double, vBC)                                                                                                     \
    P(double, vISS)                                                                                                    \
    D(TDateTime, dCompet)                                                                                              \
    P(double, vISSRet)                                                                                                 \
    P(double, vDescCond)                                                                                               \
    P(double, vOutro)                                                                                                  \
    P(QString, cRegTrib)                                                                                               \
    P(double, vDescIncond)                                                                                             \
    P(double, vDeducao)
    // Expands the list above into fields, readers, setters and VisitValues, like the other totals.
    NFE_DECLARE_FIELDS(NFE_TTOTALISSQN_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// All seven retention values are doubles stored as given, reported to a visitor in the order
// listed below.
class TTotalRetencaoTributos {
#define NFE_TTOTALRETENCAOTRIBUTOS_FIELDS(P, D, S)                                                                     \
    P(double, vRetCOFINS)                                                                                              \
    P(double, vRetPrev)                                                                                                \
    P(double, vIRRF)                                                                                                   \
    P(double, vRetPIS)                                                                                                 \
    P(double, vBCRetPrev)                                                                                              \
    P(double, vBCIRRF)                                                                                                 \
    P(double, vRetCSLL)
    NFE_DECLARE_FIELDS(NFE_TTOTALRETENCAOTRIBUTOS_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

} // namespace nfe
