/*
 * Declares an invoice item as TProduto. Each item owns one fuel group, one TImposto, one vehicle
 * group, one import declaration and a list of NVE codes, all created empty with the item. Visit
 * reports the item's own fields, then each owned group by name, then the NVE list as texts, so one
 * call walks the item together with its whole tax tree. The text setters and the NCM cut are in
 * nfe_produto.cpp.
 */
#pragma once

// An item of the invoice (det/prod) with its fuel, vehicle, import-declaration and tax groups.

#include <QStringList>
#include <memory>

#include "nfe/nfe_imposto.h"
#include "nfe/nfe_types.h"

namespace nfe {

// Fuel ICMS values of an item.
class TCombustivel {
// Four doubles: the ICMS base and amount together with their ST counterparts. None has a setter in
// nfe_produto.cpp.
#define NFE_TCOMBUSTIVEL_FIELDS(P, D, S)                                                                               \
    P(double, vBCICMS)                                                                                                 \
    P(double, vICMSST)                                                                                                 \
    P(double, vICMS)                                                                                                   \
    P(double, vBCICMSST)
    NFE_DECLARE_FIELDS(NFE_TCOMBUSTIVEL_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// veicProd: new-vehicle data. `CM3` is the element cilin, `CMKG` the element CMT; weights stay text.
class TVeiculos {
// anoMod, anoFab, espVeic, condVeic, tpVeic, tpRest and lota are ints, and tpOp uses the
// TTipoOperacaoVeic enum. Only xCor has a setter in nfe_produto.cpp, which cleans it with
// TextoLimpo.
#define NFE_TVEICULOS_FIELDS(P, D, S)                                                                                  \
    P(double, RENAVAM)                                                                                                 \
    P(int, anoMod)                                                                                                     \
    P(int, anoFab)                                                                                                     \
    P(QString, nSerie)                                                                                                 \
    P(QString, tpComb)                                                                                                 \
    P(QString, pot)                                                                                                    \
    S(QString, xCor)                                                                                                   \
    P(QString, CMKG)                                                                                                   \
    P(QString, tpPint)                                                                                                 \
    P(QString, chassi)                                                                                                 \
    P(QString, CM3)                                                                                                    \
    P(QString, dist)                                                                                                   \
    P(QString, nMotor)                                                                                                 \
    P(QString, pesoB)                                                                                                  \
    P(QString, cCor)                                                                                                   \
    P(QString, pesoL)                                                                                                  \
    P(TTipoOperacaoVeic, tpOp)                                                                                         \
    P(int, espVeic)                                                                                                    \
    P(QString, cMod)                                                                                                   \
    P(int, condVeic)                                                                                                   \
    P(int, tpVeic)                                                                                                     \
    P(QString, VIN)                                                                                                    \
    P(QString, cCorDENATRAN)                                                                                           \
    P(int, tpRest)                                                                                                     \
    P(int, lota)
    NFE_DECLARE_FIELDS(NFE_TVEICULOS_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// DI with its one addition (adi): one import declaration per item.
class TDI {
// dDesemb and dDI are TDateTime entries, and the single addition is held inline through nAdicao
// and nSeqAdic rather than as a list. No entry has a setter in nfe_produto.cpp.
#define NFE_TDI_FIELDS(P, D, S)                                                                                        \
    P(QString, cExportador)                                                                                            \
    P(QString, xLocDesemb)                                                                                             \
    P(QString, nDI)                                                                                                    \
    P(QString, UFDesemb)                                                                                               \
    D(TDateTime, dDesemb)                                                                                              \
    D(TDateTime, dDI)                                                                                                  \
    P(int, nSeqAdic)                                                                                                   \
    P(int, nAdicao)                                                                                                    \
    P(QString, cFabricante)                                                                                            \
    P(double, vDescDI)                                                                                                 \
    P(QString, CNPJ)                                                                                                   \
    P(QString, tpIntermedio)                                                                                           \
    P(QString, tpViaTransp)                                                                                            \
    P(double, vAFRMM)                                                                                                  \
    P(QString, UFTerceiro)
    NFE_DECLARE_FIELDS(NFE_TDI_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// det/prod. Owns its fuel, tax, vehicle and import groups and its NVE codes.
class TProduto {
// Quantities and prices are doubles, and indTot is an int. xProd, cProd, infAdProd and xPed are
// cleaned by TextoLimpo in their setters. NCM is cut to eight characters only once a value reaches
// nine, so an eight-character code passes unchanged. CFOP, cEAN, CEST and the other text entries
// have no setter in nfe_produto.cpp.
#define NFE_TPRODUTO_FIELDS(P, D, S)                                                                                   \
    P(double, vUnCom)                                                                                                  \
    P(double, vSeg)                                                                                                    \
    P(double, qTrib)                                                                                                   \
    P(double, vDesc)                                                                                                   \
    P(double, vFrete)                                                                                                  \
    P(double, vProd)                                                                                                   \
    P(double, vUnTrib)                                                                                                 \
    P(double, qCom)                                                                                                    \
    P(QString, uTrib)                                                                                                  \
    P(QString, EXTIPI)                                                                                                 \
    S(QString, xProd)                                                                                                  \
    P(QString, genero)                                                                                                 \
    P(QString, cEAN)                                                                                                   \
    P(QString, cEANTrib)                                                                                               \
    S(QString, cProd)                                                                                                  \
    S(QString, NCM)                                                                                                    \
    P(QString, CFOP)                                                                                                   \
    P(QString, uCom)                                                                                                   \
    S(QString, infAdProd)                                                                                              \
    P(QString, nFCI)                                                                                                   \
    P(int, indTot)                                                                                                     \
    P(double, vOutro)                                                                                                  \
    S(QString, xPed)                                                                                                   \
    P(QString, nItemPed)                                                                                               \
    P(QString, cProdANP)                                                                                               \
    P(QString, CEST)
    NFE_DECLARE_FIELDS(NFE_TPRODUTO_FIELDS)
public:
    // Each accessor is const but returns a non-const reference, so a const item still lets callers
    // edit its groups and its NVE list. No shown member replaces the owned objects, so the
    // accessors dereference without checks.
    TCombustivel& Combustivel() const {
        return *FCombustivel;
    }
    TImposto& Imposto() const {
        return *FImposto;
    }
    TVeiculos& veicProd() const {
        return *FveicProd;
    }
    TDI& DI() const {
        return *FDI;
    }
    // NVE codes are held by pointer like the groups. Codes are added by appending to the returned
    // list.
    QStringList& NVE() const {
        return *FNVE;
    }

    // Own fields come first, then Combustivel, then Imposto, which recurses into its nine tax
    // groups, then veicProd and DI. NVE comes last and goes through Texts rather than Group,
    // because it is a string list and not a field record. A visitor that emits in call order
    // relies on this sequence.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
        v.Group("Combustivel", Combustivel());
        v.Group("Imposto", Imposto());
        v.Group("veicProd", veicProd());
        v.Group("DI", DI());
        v.Texts("NVE", NVE());
    }

private:
    // All five owned objects are made with the item and freed with it. Because these members are
    // unique_ptr, TProduto cannot be copied, so a container of items must move them or hold them
    // by pointer, as TObjectList does with its unique_ptr entries.
    std::unique_ptr<TCombustivel> FCombustivel = std::make_unique<TCombustivel>();
    std::unique_ptr<TImposto> FImposto = std::make_unique<TImposto>();
    std::unique_ptr<TVeiculos> FveicProd = std::make_unique<TVeiculos>();
    std::unique_ptr<TDI> FDI = std::make_unique<TDI>();
    std::unique_ptr<QStringList> FNVE = std::make_unique<QStringList>();
};

} // namespace nfe
