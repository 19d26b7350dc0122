/*
 * Declares the identification group and the referenced documents it holds. TIde is one field list
 * plus an owned list of TNFref. Each TNFref owns one each of TRefNF, TRefECF and TRefNFP, whatever
 * kind of reference it stands for. Visits run from the values down through the list to the three
 * reference groups, so dump paths read like "NFref[0].RefNFP.IE". The key code reads cUF, dhEmi,
 * modNF, serie, nNF, tpEmis and cNF from this group and writes cDV back.
 */
#pragma once

// Identification group (ide) of the invoice and its referenced documents (NFref).

#include <memory>

#include "nfe/nfe_object_list.h"
#include "nfe/nfe_types.h"

namespace nfe {

// refNF: a referenced paper invoice (model 1/1A). `modelo` is the element mod.
class TRefNF {
// modelo is text while serie and nNF are integers, so a zero serie or nNF is not dumped, but an
// empty modelo is.
#define NFE_TREFNF_FIELDS(P, D, S)                                                                                     \
    P(int, cUF)                                                                                                        \
    P(QString, AAMM)                                                                                                   \
    P(QString, CNPJ)                                                                                                   \
    P(QString, modelo)                                                                                                 \
    P(int, serie)                                                                                                      \
    P(int, nNF)
    NFE_DECLARE_FIELDS(NFE_TREFNF_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// refNFP: a referenced rural producer's invoice.
class TRefNFP {
// Unlike TRefNF, the issuer here is CNPJCPF and there is an IE, since the producer may be a
// person.
#define NFE_TREFNFP_FIELDS(P, D, S)                                                                                    \
    P(int, cUF)                                                                                                        \
    P(QString, AAMM)                                                                                                   \
    P(QString, CNPJCPF)                                                                                                \
    P(QString, IE)                                                                                                     \
    P(QString, modelo)                                                                                                 \
    P(int, serie)                                                                                                      \
    P(int, nNF)
    NFE_DECLARE_FIELDS(NFE_TREFNFP_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// refECF: a referenced fiscal-printer coupon.
class TRefECF {
// All three values are text, so leading zeros in nECF or nCOO are kept as given.
#define NFE_TREFECF_FIELDS(P, D, S)                                                                                    \
    P(QString, modelo)                                                                                                 \
    P(QString, nECF)                                                                                                   \
    P(QString, nCOO)
    NFE_DECLARE_FIELDS(NFE_TREFECF_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// NFref: one referenced document; owns its three reference groups.
class TNFref {
#define NFE_TNFREF_FIELDS(P, D, S)                                                                                     \
    P(QString, refNFe)                                                                                                 \
    P(QString, refCTe)
    // refNFe and refCTe sit beside the three groups; the group holds any mix that is set, and a
    // visitor receives all of it.
    NFE_DECLARE_FIELDS(NFE_TNFREF_FIELDS)
public:
    TRefNF& RefNF() const {
        // These accessors hand out mutable references from a const object, so a visitor's const
        // walk could still change the groups.
        return *FRefNF;
    }
    TRefECF& RefECF() const {
        return *FRefECF;
    }
    TRefNFP& RefNFP() const {
        return *FRefNFP;
    }

    // Order: own values, then RefNF, RefECF and RefNFP. Each group is entered even when empty, but
    // produces lines only for the values it has set.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
        v.Group("RefNF", RefNF());
        v.Group("RefECF", RefECF());
        v.Group("RefNFP", RefNFP());
    }

private:
    // All three groups are created with the object, so the accessors never dereference a null
    // pointer on a constructed TNFref.
    std::unique_ptr<TRefNF> FRefNF = std::make_unique<TRefNF>();
    std::unique_ptr<TRefECF> FRefECF = std::make_unique<TRefECF>();
    std::unique_ptr<TRefNFP> FRefNFP = std::make_unique<TRefNFP>();
};

// ide. `modNF` is the element mod; `cDV` is set by the key; `idDest` 0 means not given.
class TIde {
// In GeraChave, cUF becomes 2 digits, serie 3 and nNF 9, so a serie above 999 or an nNF above
// 999999999 stops the key. Only dhEmi's year and month go into the key; its day goes into
// DadosAdicionais. cNF is a double, and the key keeps only the last eight characters of its
// shortest text. tpEmis passes through CodigoFormaEmissao and must give one digit. natOp and xJust
// are the S entries, cleaned by the setters in nfe_ide.cpp.
#define NFE_TIDE_FIELDS(P, D, S)                                                                                       \
    P(double, cNF)                                                                                                     \
    P(int, cUF)                                                                                                        \
    S(QString, natOp)                                                                                                  \
    P(TFormaPagamento, indPag)                                                                                         \
    P(int, serie)                                                                                                      \
    P(QString, modNF)                                                                                                  \
    P(double, nNF)                                                                                                     \
    D(TDateTime, dhEmi)                                                                                                \
    D(TDateTime, dhSaiEnt)                                                                                             \
    P(TTipoNota, tpNF)                                                                                                 \
    P(int, cMunFG)                                                                                                     \
    P(int, cDV)                                                                                                        \
    P(QString, verProc)                                                                                                \
    P(TFinalidade, finNFe)                                                                                             \
    P(TFormaEmissao, tpEmis)                                                                                           \
    P(TProcessoEmissao, procEmi)                                                                                       \
    P(TTipoAmbiente, tpAmb)                                                                                            \
    P(TTipoImpressao, tpImp)                                                                                           \
    S(QString, xJust)                                                                                                  \
    D(TDateTime, dhCont)                                                                                               \
    P(int, idDest)                                                                                                     \
    P(QString, indPres)                                                                                                \
    P(QString, indFinal)
    NFE_DECLARE_FIELDS(NFE_TIDE_FIELDS)
public:
    TObjectList<TNFref>& NFref() const {
        // The list belongs to this TIde and lives as long as it does; callers add and read items
        // through this reference.
        return *FNFref;
    }

    template <class V> void Visit(V& v) const {
        VisitValues(v);
        // The list comes after all of ide's own values, and an empty list adds no lines.
        v.List("NFref", NFref());
    }

private:
    std::unique_ptr<TObjectList<TNFref>> FNFref = std::make_unique<TObjectList<TNFref>>();
};

} // namespace nfe
