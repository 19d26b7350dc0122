// Reading steps of the totals, transport, instalments, additional information and the protocol.

#include "nfe/xml/nfe_xml_reader.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace nfe::leitura {

// Fills the note's protocol from protNFe: the protocol number as read, and the authorization
// date-time rebuilt from dhRecbto.
void LeitorNFe::LeProtNFe(const QDomElement& protNFe) {
    TProtocolo& P = nota_.Protocolo();
    P.set_nProt(Texto(protNFe, u"infProt/nProt"));
    // dhRecbto "YYYY-MM-DDThh:mm:ss..." is read as day-month-year and time; the offset is not used. A missing
    // or unreadable time stays empty (zero).
    const QString recebimento = Texto(protNFe, u"infProt/dhRecbto");
    // rtl::Copy takes a 1-based start and a length. For example, "2014-03-05T10:20:30-03:00" gives
    // day "05", month "03", year "2014" and time "10:20:30", so the text becomes "05-03-2014
    // 10:20:30".
    const QString texto = rtl::Copy(recebimento, 9, 2) + QLatin1Char('-') + rtl::Copy(recebimento, 6, 2) +
                          QLatin1Char('-') + rtl::Copy(recebimento, 1, 4) + QLatin1Char(' ') +
                          rtl::Copy(recebimento, 12, 8);
    // The settings are a local copy. The date separator '-' matches the text built above, and the
    // short format fixes the order as day, month, year.
    rtl::TFormatSettings formato = rtl::InvariantFormatSettings();
    formato.DateSeparator = QLatin1Char('-');
    formato.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    formato.TimeSeparator = QLatin1Char(':');
    rtl::TDateTime autorizacao = 0;
    // trimmed() drops the trailing blank when the time part is missing. An empty dhRecbto builds
    // "-- ", which trims to "--", fails to parse and stores 0.
    P.set_DtHrAutorizacao(rtl::TryStrToDateTime(texto.trimmed(), autorizacao, formato) ? autorizacao : 0);
}

// Copies the three total groups (ICMS, ISSQN and withheld taxes) into the note's totals, one field
// per element, each turned into a number by Numero.
void LeitorNFe::LeTotal(const QDomElement& infNFe) {
    const QDomElement ICMSTot = Caminho(infNFe, u"total/ICMSTot");
    auto num = [](const QDomElement& g, QStringView nome) { return Numero(Texto(g, nome)); };
    TTotalICMS& T = nota_.TotalICMS();
    T.set_vBC(num(ICMSTot, u"vBC"));
    T.set_vICMS(num(ICMSTot, u"vICMS"));
    // Only layout 3.10 reads vICMSDeson. In other layouts, the total's relieved ICMS is not set
    // here.
    if (leiaute_ == Leiaute::v310) T.set_vICMSDeson(num(ICMSTot, u"vICMSDeson"));
    T.set_vBCST(num(ICMSTot, u"vBCST"));
    T.set_vST(num(ICMSTot, u"vST"));
    T.set_vProd(num(ICMSTot, u"vProd"));
    T.set_vFrete(num(ICMSTot, u"vFrete"));
    T.set_vSeg(num(ICMSTot, u"vSeg"));
    T.set_vDesc(num(ICMSTot, u"vDesc"));
    T.set_vII(num(ICMSTot, u"vII"));
    T.set_vIPI(num(ICMSTot, u"vIPI"));
    T.set_vPIS(num(ICMSTot, u"vPIS"));
    T.set_vCOFINS(num(ICMSTot, u"vCOFINS"));
    T.set_vOutro(num(ICMSTot, u"vOutro"));
    T.set_vNF(num(ICMSTot, u"vNF"));

    const QDomElement ISSQNtot = Caminho(infNFe, u"total/ISSQNtot");
    TTotalISSQN& S = nota_.TotalISSQN();
    S.set_vServ(num(ISSQNtot, u"vServ"));
    S.set_vBC(num(ISSQNtot, u"vBC"));
    S.set_vISS(num(ISSQNtot, u"vISS"));
    S.set_vPIS(num(ISSQNtot, u"vPIS"));
    S.set_vCOFINS(num(ISSQNtot, u"vCOFINS"));

    const QDomElement retTrib = Caminho(infNFe, u"total/retTrib");
    TTotalRetencaoTributos& R = nota_.TotalRetencaoTributos();
    R.set_vRetPIS(num(retTrib, u"vRetPIS"));
    R.set_vRetCOFINS(num(retTrib, u"vRetCOFINS"));
    R.set_vRetCSLL(num(retTrib, u"vRetCSLL"));
    R.set_vBCIRRF(num(retTrib, u"vBCIRRF"));
    R.set_vIRRF(num(retTrib, u"vIRRF"));
    R.set_vBCRetPrev(num(retTrib, u"vBCRetPrev"));
    R.set_vRetPrev(num(retTrib, u"vRetPrev"));
}

// Copies the transport group into the note's freight: mode, carrier, withholding, vehicle and at
// most one volume.
void LeitorNFe::LeTransp(const QDomElement& infNFe) {
    const QDomElement transp = Filho(infNFe, u"transp");
    TFrete& F = nota_.Frete();
    const QString modFrete = Texto(transp, u"modFrete");
    // Only "0" and "1" are recognised. Any other code, including "2" or an empty text, becomes
    // pcSemFrete.
    F.set_modFrete(modFrete == QLatin1String("0")   ? TModalidadeFrete::pcEmitente
                   : modFrete == QLatin1String("1") ? TModalidadeFrete::pcDestinatario
                                                    : TModalidadeFrete::pcSemFrete);
    const QDomElement transporta = Filho(transp, u"transporta");
    F.set_xNome(Texto(transporta, u"xNome"));
    F.set_xEnder(Texto(transporta, u"xEnder"));
    F.set_xMun(Texto(transporta, u"xMun"));
    F.set_UF(Texto(transporta, u"UF"));
    F.set_IE(Texto(transporta, u"IE"));
    // The kind of person is set first: the number is padded by it.
    const QString cnpj = Texto(transporta, u"CNPJ");
    // A CNPJ made only of blanks counts as missing, so the carrier is then taken as a natural
    // person and CPF is read instead.
    if (!rtl::Trim(cnpj).isEmpty()) {
        F.set_TipoPessoa(TTipoPessoa::tpPessoaJuridica);
        F.set_CNPFCPF(cnpj);
    } else {
        F.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
        F.set_CNPFCPF(Texto(transporta, u"CPF"));
    }

    const QDomElement retTransp = Filho(transp, u"retTransp");
    F.set_vServ(Numero(Texto(retTransp, u"vServ")));
    F.set_vBCRet(Numero(Texto(retTransp, u"vBCRet")));
    F.set_pICMSRet(Numero(Texto(retTransp, u"pICMSRet")));
    F.set_vICMSRet(Numero(Texto(retTransp, u"vICMSRet")));
    F.set_CFOP(Texto(retTransp, u"CFOP"));
    F.set_cMunFG(Inteiro(Texto(retTransp, u"cMunFG")));

    const QDomElement veicTransp = Filho(transp, u"veicTransp");
    F.set_placa(Texto(veicTransp, u"placa"));
    F.set_UFPlaca(Texto(veicTransp, u"UF"));
    F.set_RNTC(Texto(veicTransp, u"RNTC"));

    // Only the first volume is kept.
    const QDomElement vol = Filho(transp, u"vol");
    // Without a vol element, the volume fields of the freight are not set here.
    if (!vol.isNull()) {
        F.set_qVol(Inteiro(Texto(vol, u"qVol")));
        F.set_esp(Texto(vol, u"esp"));
        F.set_marca(Texto(vol, u"marca"));
        F.set_nVol(Texto(vol, u"nVol"));
        F.set_pesoL(Numero(Texto(vol, u"pesoL")));
        F.set_pesoB(Numero(Texto(vol, u"pesoB")));
    }
}

// Each dup with a non-blank nDup becomes one title, appended in document order. A dup with a blank
// nDup adds nothing.
void LeitorNFe::LeCobr(const QDomElement& infNFe) {
    for (const QDomElement& dup : Filhos(Filho(infNFe, u"cobr"), u"dup")) {
        const QString nDup = Texto(dup, u"nDup");
        if (rtl::Trim(nDup).isEmpty()) continue;
        auto titulo = std::make_unique<TTitulo>();
        titulo->set_nDup(nDup);
        titulo->set_dVenc(Data(Texto(dup, u"dVenc")));
        titulo->set_vDup(Numero(Texto(dup, u"vDup")));
        nota_.Titulos().Add(std::move(titulo));
    }
}

// Reads the free texts and the DPEC registration, then parses the print options, which are kept as
// "KEY=VALUE" pairs separated by ';'.
void LeitorNFe::LeInfAdic(const QDomElement& infNFe) {
    const QDomElement infAdic = Filho(infNFe, u"infAdic");
    nota_.set_infAdFisco(Texto(infAdic, u"infAdFisco"));
    nota_.set_infCpl(Texto(infAdic, u"infCpl"));

    // These defaults hold for any option absent from the text. TranspBranco and NaoImpIPIItem are
    // not reset, so they change only when their key appears.
    nota_.set_ImpPerDesc(false);
    nota_.set_ImpValDesc(false);
    nota_.set_ImpTotDesc(false);
    nota_.set_ImpDtHrSaida(false);
    nota_.set_ImpCRT(QStringLiteral("N"));

    // The first observation carries the print options; the DPEC registration is the second observation in
    // layout 3.10 and the first fiscal observation (obsFisco) in layout 2.00.
    const QList<QDomElement> observacoes = Filhos(infAdic, u"obsCont");
    const QString opcoes = observacoes.isEmpty() ? QString() : Texto(observacoes.first(), u"xTexto");
    if (leiaute_ == Leiaute::v310) {
        // In 3.10, RegDpec is set only when a second obsCont exists. Otherwise it is left as it
        // was.
        if (observacoes.size() > 1) nota_.set_RegDpec(Texto(observacoes.at(1), u"xTexto"));
    } else {
        nota_.set_RegDpec(Texto(infAdic, u"obsFisco/xTexto"));
    }

    // The part count is the number of ';' plus one. For example, "PDESC=S;VDESC=N" has one ';' and
    // so two parts; a trailing ';' adds one more, empty part.
    const int partes = ContaOcorrencias(opcoes, QStringLiteral(";")) + 1;
    for (int k = 1; k <= partes; ++k) {
        // Parts are numbered from 1. For "PDESC=S", the key is "PDESC" and the value is "S".
        const QString parte = ExtraiParte(opcoes, k, QLatin1Char(';'));
        const QString chave = ExtraiParte(parte, 1, QLatin1Char('='));
        const QString valor = ExtraiParte(parte, 2, QLatin1Char('='));
        // Only an exact "S" turns a flag on; "s" or "Sim" leave it false.
        const bool sim = valor == QLatin1String("S");
        if (chave == QLatin1String("PDESC"))
            nota_.set_ImpPerDesc(sim);
        else if (chave == QLatin1String("VDESC"))
            nota_.set_ImpValDesc(sim);
        else if (chave == QLatin1String("TDESC"))
            nota_.set_ImpTotDesc(sim);
        else if (chave == QLatin1String("VTRANSP"))
            nota_.set_TranspBranco(valor);
        else if (chave == QLatin1String("SEMIPI"))
            nota_.set_NaoImpIPIItem(sim);
        else if (chave == QLatin1String("IDHSAIDA"))
            nota_.set_ImpDtHrSaida(sim);
        else if (chave == QLatin1String("IMPCRT"))
            nota_.set_ImpCRT(valor);
        else
            continue;
        // Each recognised option is also recorded as an ObsCont entry with its key and raw value.
        // An unknown key reaches the continue above and adds no entry.
        TObsCont& obs = nota_.ObsCont().Add();
        obs.set_xCampo(chave);
        obs.set_xTexto(valor);
    }
}

} // namespace nfe::leitura
