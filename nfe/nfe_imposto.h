/*
 * Holds the tax groups of one invoice item as field records, with TImposto owning exactly one
 * instance of each group. Each record declares its fields in a macro list that it hands to
 * NFE_DECLARE_FIELDS. Each record's Visit first passes its own fields to the visitor through
 * VisitValues. TImposto then calls v.Group once per tax group in a fixed order, so one call on
 * TImposto walks the whole tax tree. Only the CST of TIcms and TIPI has a setter written out in
 * nfe_imposto.cpp.
 */
#pragma once

// Taxes of an item (imposto): ICMS, IPI, II, PIS, COFINS with their ST forms, ISSQN and ICMS for the
// destination state.

#include <memory>

#include "nfe/nfe_types.h"

namespace nfe {

// One group for every ICMS situation. CST holds the two-digit situation or, with three characters, the
// simplified-regime CSOSN.
class TIcms {
// Field list for ICMS. Bases, rates and amounts are doubles, and the two base modes use their own
// enum types. CST is the only entry whose setter is in nfe_imposto.cpp. That setter stores a value
// of exactly three characters unchanged, so "101" stays "101". Any other length, such as "0", "00"
// or a four-character string, goes through NumeroFiscal with width 2.
#define NFE_TICMS_FIELDS(P, D, S)                                                                                      \
    P(double, vICMSST)                                                                                                 \
    P(double, pICMSST)                                                                                                 \
    P(double, pMVAST)                                                                                                  \
    P(double, vBCST)                                                                                                   \
    P(double, pRedBC)                                                                                                  \
    P(double, pRedBCST)                                                                                                \
    P(double, vICMS)                                                                                                   \
    P(double, pICMS)                                                                                                   \
    P(double, vBC)                                                                                                     \
    P(TModDetBaseCalculoICMSST, modBCST)                                                                               \
    P(TModDetBaseCalculoICMS, modBC)                                                                                   \
    S(QString, CST)                                                                                                    \
    P(QString, orig)                                                                                                   \
    P(double, vBCSTRet)                                                                                                \
    P(QString, motDesICMS)                                                                                             \
    P(double, pBCOp)                                                                                                   \
    P(double, vICMSSTDest)                                                                                             \
    P(double, pCredSN)                                                                                                 \
    P(double, vBCSTDest)                                                                                               \
    P(double, vCredICMSSN)                                                                                             \
    P(double, vICMSSTRet)                                                                                              \
    P(QString, UFST)                                                                                                   \
    P(double, vICMSDeson)                                                                                              \
    P(double, vICMSOp)                                                                                                 \
    P(double, pDif)                                                                                                    \
    P(double, vICMSDif)
    // Expands the field list into the class. It sits before public:, so whatever it declares
    // without its own access specifier is private.
    NFE_DECLARE_FIELDS(NFE_TICMS_FIELDS)
public:
    // Passes every ICMS field to the visitor through VisitValues. The group owns no nested groups,
    // so nothing follows.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// IPI group. Unlike TIcms, its CST setter always calls NumeroFiscal with width 2 and has no
// three-character exception, so a code of that length is not kept as given.
class TIPI {
// qSelo is the only numeric entry besides the rate, amount and base. clEnq, cEnq, cSelo and
// CNPJProd are kept as text, with no setter in nfe_imposto.cpp.
#define NFE_TIPI_FIELDS(P, D, S)                                                                                       \
    P(double, pIPI)                                                                                                    \
    P(double, vIPI)                                                                                                    \
    P(double, vBC)                                                                                                     \
    P(double, qSelo)                                                                                                   \
    P(QString, clEnq)                                                                                                  \
    S(QString, CST)                                                                                                    \
    P(QString, CNPJProd)                                                                                               \
    P(QString, cEnq)                                                                                                   \
    P(QString, cSelo)
    NFE_DECLARE_FIELDS(NFE_TIPI_FIELDS)
public:
    // Only flat fields are visited; IPI has no nested groups.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// Import group of four doubles. No entry has a setter in nfe_imposto.cpp.
class TII {
#define NFE_TII_FIELDS(P, D, S)                                                                                        \
    P(double, vDespAdu)                                                                                                \
    P(double, vII)                                                                                                     \
    P(double, vBC)                                                                                                     \
    P(double, vIOF)
    NFE_DECLARE_FIELDS(NFE_TII_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// PIS group. Its CST has no setter in nfe_imposto.cpp, so no width is applied there, unlike the
// CST of TIcms and TIPI.
class TPIS {
#define NFE_TPIS_FIELDS(P, D, S)                                                                                       \
    P(double, pPIS)                                                                                                    \
    P(double, vPIS)                                                                                                    \
    P(double, vBC)                                                                                                     \
    P(QString, CST)
    NFE_DECLARE_FIELDS(NFE_TPIS_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// Same three amounts as TPIS but without a CST. The entries are listed in a different order from
// TPIS, so a visitor that follows list order reports them in a different sequence.
class TPISST {
#define NFE_TPISST_FIELDS(P, D, S)                                                                                     \
    P(double, vPIS)                                                                                                    \
    P(double, pPIS)                                                                                                    \
    P(double, vBC)
    NFE_DECLARE_FIELDS(NFE_TPISST_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// COFINS group, shaped like TPIS. Its CST likewise has no setter in nfe_imposto.cpp.
class TCOFINS {
#define NFE_TCOFINS_FIELDS(P, D, S)                                                                                    \
    P(double, pCOFINS)                                                                                                 \
    P(double, vCOFINS)                                                                                                 \
    P(double, vBC)                                                                                                     \
    P(QString, CST)
    NFE_DECLARE_FIELDS(NFE_TCOFINS_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// Shaped like TPISST: amount, rate and base with no CST.
class TCOFINSST {
#define NFE_TCOFINSST_FIELDS(P, D, S)                                                                                  \
    P(double, vCOFINS)                                                                                                 \
    P(double, pCOFINS)                                                                                                 \
    P(double, vBC)
    NFE_DECLARE_FIELDS(NFE_TCOFINSST_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// ISSQN. `cServico` is the service code and `cMun` the municipality of incidence; indISS 0 means not filled.
class TISSQN {
// cMunFG and the indicators indISS, indISSRet and indIncentivo are ints, while cListServ,
// cSitTrib, cPais, cServico and cMun stay text. No entry has a setter in nfe_imposto.cpp.
#define NFE_TISSQN_FIELDS(P, D, S)                                                                                     \
    P(double, vISSQN)                                                                                                  \
    P(double, vBC)                                                                                                     \
    P(double, vAliq)                                                                                                   \
    P(QString, cListServ)                                                                                              \
    P(int, cMunFG)                                                                                                     \
    P(QString, cSitTrib)                                                                                               \
    P(QString, nProcesso)                                                                                              \
    P(int, indISS)                                                                                                     \
    P(QString, cPais)                                                                                                  \
    P(int, indISSRet)                                                                                                  \
    P(int, indIncentivo)                                                                                               \
    P(QString, cServico)                                                                                               \
    P(QString, cMun)                                                                                                   \
    P(double, vISSRet)                                                                                                 \
    P(double, vDescCond)                                                                                               \
    P(double, vOutro)                                                                                                  \
    P(double, vDescIncond)                                                                                             \
    P(double, vDeducao)
    NFE_DECLARE_FIELDS(NFE_TISSQN_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// Group for the destination state's ICMS. All eight entries are doubles, and none has a setter in
// nfe_imposto.cpp.
class TICMSUFDest {
#define NFE_TICMSUFDEST_FIELDS(P, D, S)                                                                                \
    P(double, vFCPUFDest)                                                                                              \
    P(double, vICMSUFRemet)                                                                                            \
    P(double, vBCUFDest)                                                                                               \
    P(double, pICMSInter)                                                                                              \
    P(double, pICMSUFDest)                                                                                             \
    P(double, vICMSUFDest)                                                                                             \
    P(double, pFCPUFDest)                                                                                              \
    P(double, pICMSInterPart)
    NFE_DECLARE_FIELDS(NFE_TICMSUFDEST_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// imposto: owns one object of each tax group.
class TImposto {
// vTotTrib is the record's only own field. The nine tax groups below are held by pointer rather
// than listed here, so Visit reaches them through Group calls.
#define NFE_TIMPOSTO_FIELDS(P, D, S) P(double, vTotTrib)
    NFE_DECLARE_FIELDS(NFE_TIMPOSTO_FIELDS)
public:
    // Each accessor is const yet returns a non-const reference, so code holding a const TImposto
    // can still change every tax group. The pointers are created with the object, and no member
    // here replaces them, so the accessors dereference without a check.
    TIcms& ICMS() const {
        return *FICMS;
    }
    TIPI& IPI() const {
        return *FIPI;
    }
    TII& II() const {
        return *FII;
    }
    TCOFINS& Cofins() const {
        return *FCofins;
    }
    TCOFINSST& CofinsST() const {
        return *FCofinsST;
    }
    TISSQN& ISSQN() const {
        return *FISSQN;
    }
    TPIS& Pis() const {
        return *FPis;
    }
    TPISST& PisST() const {
        return *FPisST;
    }
    TICMSUFDest& ICMSUFDest() const {
        return *FICMSUFDest;
    }

    // Own fields are visited first, then each group under its name in exactly this order. A
    // visitor that emits output in call order produces the groups in this sequence, so reordering
    // these lines changes that output.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
        v.Group("ICMS", ICMS());
        v.Group("IPI", IPI());
        v.Group("II", II());
        v.Group("Cofins", Cofins());
        v.Group("CofinsST", CofinsST());
        v.Group("ISSQN", ISSQN());
        v.Group("Pis", Pis());
        v.Group("PisST", PisST());
        v.Group("ICMSUFDest", ICMSUFDest());
    }

private:
    // Every group is created empty together with TImposto and freed with it. Because these members
    // are unique_ptr, TImposto cannot be copied, and duplicating an item's taxes needs each group
    // copied field by field.
    std::unique_ptr<TIcms> FICMS = std::make_unique<TIcms>();
    std::unique_ptr<TIPI> FIPI = std::make_unique<TIPI>();
    std::unique_ptr<TII> FII = std::make_unique<TII>();
    std::unique_ptr<TCOFINS> FCofins = std::make_unique<TCOFINS>();
    std::unique_ptr<TCOFINSST> FCofinsST = std::make_unique<TCOFINSST>();
    std::unique_ptr<TISSQN> FISSQN = std::make_unique<TISSQN>();
    std::unique_ptr<TPIS> FPis = std::make_unique<TPIS>();
    std::unique_ptr<TPISST> FPisST = std::make_unique<TPISST>();
    std::unique_ptr<TICMSUFDest> FICMSUFDest = std::make_unique<TICMSUFDest>();
};

} // namespace nfe
