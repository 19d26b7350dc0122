/*
 * Declares the parties of an invoice as field records. The issuer and the recipient each own one
 * TEndereco, and the download-authorised party holds a single number. The setters in
 * nfe_participantes.cpp clean names, address parts and e-mails and fix the width of tax numbers.
 * Visit passes a party's own fields and then its address as a named group, so one call on
 * TEmitente or TDestinatario covers the address too.
 */
#pragma once

// Issuer (emit), recipient (dest), their address and the parties authorised to download the XML (autXML).

#include <memory>

#include "nfe/nfe_types.h"

namespace nfe {

// enderEmit / enderDest. "EX" in UF marks a foreign address.
class TEndereco {
// cMun, CEP and cPais are ints, so leading zeros are not kept in these fields. Every text part
// except fone is cleaned by TextoLimpo in its setter.
#define NFE_TENDERECO_FIELDS(P, D, S)                                                                                  \
    P(int, cMun)                                                                                                       \
    P(int, CEP)                                                                                                        \
    P(int, cPais)                                                                                                      \
    S(QString, xCpl)                                                                                                   \
    S(QString, nro)                                                                                                    \
    S(QString, xLgr)                                                                                                   \
    S(QString, xMun)                                                                                                   \
    S(QString, UF)                                                                                                     \
    P(QString, fone)                                                                                                   \
    S(QString, xBairro)                                                                                                \
    S(QString, xPais)
    NFE_DECLARE_FIELDS(NFE_TENDERECO_FIELDS)
public:
    // Addresses own no nested group, so only the flat fields are visited.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

// emit. CNPJ is kept in 14 digits; CRT is the tax regime code ("1", "2", "3").
class TEmitente {
// CNPJ goes through NumeroFiscal with width 14, and xNome, xFant and Email through TextoLimpo. IE,
// IM, IEST, CNAE and CRT have no setter in nfe_participantes.cpp, unlike the recipient's IE, whose
// blanks are removed.
#define NFE_TEMITENTE_FIELDS(P, D, S)                                                                                  \
    S(QString, xNome)                                                                                                  \
    S(QString, xFant)                                                                                                  \
    S(QString, CNPJ)                                                                                                   \
    P(QString, IE)                                                                                                     \
    P(QString, IM)                                                                                                     \
    P(QString, IEST)                                                                                                   \
    P(QString, CNAE)                                                                                                   \
    S(QString, Email)                                                                                                  \
    P(QString, CRT)
    NFE_DECLARE_FIELDS(NFE_TEMITENTE_FIELDS)
public:
    // This const accessor returns a non-const reference, so the address can be edited through a
    // const TEmitente.
    TEndereco& enderEmit() const {
        return *FenderEmit;
    }

    template <class V> void Visit(V& v) const {
        VisitValues(v);
        v.Group("enderEmit", enderEmit());
    }

private:
    // Created and freed with the issuer. Because this member is unique_ptr, TEmitente cannot be
    // copied.
    std::unique_ptr<TEndereco> FenderEmit = std::make_unique<TEndereco>();
};

// dest. TipoPessoa has no element: it decides whether CNPJCPF is a CNPJ (14) or a CPF (11), so it is set
// before CNPJCPF.
class TDestinatario {
// IE is passed through SemBrancos and Email through TextoLimpo. ISUF, idEstrangeiro, IM and
// indIEDest have no setter in nfe_participantes.cpp.
#define NFE_TDESTINATARIO_FIELDS(P, D, S)                                                                              \
    S(QString, CNPJCPF)                                                                                                \
    S(QString, IE)                                                                                                     \
    S(QString, xNome)                                                                                                  \
    P(QString, ISUF)                                                                                                   \
    P(TTipoPessoa, TipoPessoa)                                                                                         \
    S(QString, Email)                                                                                                  \
    P(QString, idEstrangeiro)                                                                                          \
    P(QString, IM)                                                                                                     \
    P(QString, indIEDest)
    NFE_DECLARE_FIELDS(NFE_TDESTINATARIO_FIELDS)
public:
    TEndereco& enderDest() const {
        return *FenderDest;
    }

    // Own fields first, then the address under the name enderDest, matching the issuer's layout.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
        v.Group("enderDest", enderDest());
    }

private:
    // Recipient's address, created and freed with it. As with enderEmit, it is reached through a
    // const accessor that still allows edits.
    std::unique_ptr<TEndereco> FenderDest = std::make_unique<TEndereco>();
};

// autXML: a CNPJ (14) or CPF (11) allowed to download the document.
class TautXML {
// The setter of the single field ignores a value that SoBrancos reports as blank. Assigning such a
// value leaves the earlier number in place rather than clearing it.
#define NFE_TAUTXML_FIELDS(P, D, S) S(QString, CNPJCPF)
    NFE_DECLARE_FIELDS(NFE_TAUTXML_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

} // namespace nfe
