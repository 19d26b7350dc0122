// The tail of the document: totals, transport, billing and payment, additional information with the export
// group, and in 3.10 the purchase data.

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "nfe/xml/nfe_xml_writer_required.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace nfe::escrita {

namespace {

// Issuer gives "0" and recipient gives "1". Every other enum value gives "9".
QString TextoModFrete(TModalidadeFrete v) {
    switch (v) {
    case TModalidadeFrete::pcEmitente:
        return QStringLiteral("0");
    case TModalidadeFrete::pcDestinatario:
        return QStringLiteral("1");
    default:
        return QStringLiteral("9");
    }
}

} // namespace

// Every total is the model's value; only the relieved ICMS adds this write's items to it.
void EscritorNFe::TotalToXML() {
    const TTotalICMS& T = nota_.TotalICMS();
    // Every ICMS total below is written under total/ICMSTot, in the order of these calls.
    Elemento& tot = infNFe_->Caminho(u"total/ICMSTot");
    Grava(tot, u"vBC", Valor(T.vBC()));
    Grava(tot, u"vICMS", Valor(T.vICMS()));
    // vICMSDeson is written under 3.10 even when zero. The three destination-state totals are
    // written only when nonzero; the trailing argument of Grava is that condition.
    if (L310()) {
        Grava(tot, u"vICMSDeson", Valor(T.vICMSDeson() + desoneradoItens_));
        Grava(tot, u"vFCPUFDest", Valor(T.vFCPUFDest()), NaoZero(T.vFCPUFDest()));
        Grava(tot, u"vICMSUFDest", Valor(T.vICMSUFDest()), NaoZero(T.vICMSUFDest()));
        Grava(tot, u"vICMSUFRemet", Valor(T.vICMSUFRemet()), NaoZero(T.vICMSUFRemet()));
    }
    Grava(tot, u"vBCST", Valor(T.vBCST()));
    Grava(tot, u"vST", Valor(T.vST()));
    Grava(tot, u"vProd", Valor(T.vProd()));
    Grava(tot, u"vFrete", Valor(T.vFrete()));
    Grava(tot, u"vSeg", Valor(T.vSeg()));
    Grava(tot, u"vDesc", Valor(T.vDesc()));
    Grava(tot, u"vII", Valor(T.vII()));
    Grava(tot, u"vIPI", Valor(T.vIPI()));
    Grava(tot, u"vPIS", Valor(T.vPIS()));
    Grava(tot, u"vCOFINS", Valor(T.vCOFINS()));
    Grava(tot, u"vOutro", Valor(T.vOutro()));
    Grava(tot, u"vNF", Valor(T.vNF()));

    const TTotalISSQN& S = nota_.TotalISSQN();
    // The ISSQNtot group appears only when there is a service value. Each of its other totals is
    // then written only when nonzero.
    if (NaoZero(S.vServ())) {
        Elemento& iss = infNFe_->Caminho(u"total/ISSQNtot");
        Grava(iss, u"vServ", Valor(S.vServ()));
        Grava(iss, u"vBC", Valor(S.vBC()), NaoZero(S.vBC()));
        Grava(iss, u"vISS", Valor(S.vISS()), NaoZero(S.vISS()));
        Grava(iss, u"vPIS", Valor(S.vPIS()), NaoZero(S.vPIS()));
        Grava(iss, u"vCOFINS", Valor(S.vCOFINS()), NaoZero(S.vCOFINS()));
        // The version attribute is tested here instead of L310(). dCompet is required under
        // ISSQNtot, so it is written without a condition.
        if (infNFe_->Atributo(u"versao") == QLatin1String("3.10")) {
            // The date of the service is the date of issue.
            Grava(iss, u"dCompet", Data(nota_.Identificacao().dhEmi()));
            // A threshold of 0.001 is used rather than NaoZero, so zero and negative deductions
            // are both left out.
            Grava(iss, u"vDeducao", Valor(S.vDeducao()), S.vDeducao() > 0.001);
        }
    }

    const TTotalRetencaoTributos& R = nota_.TotalRetencaoTributos();
    // The seven retention totals, each paired with its element name under retTrib.
    const struct {
        const char16_t* nome;
        double valor;
    } retencoes[] = {{u"vRetPIS", R.vRetPIS()},  {u"vRetCOFINS", R.vRetCOFINS()}, {u"vRetCSLL", R.vRetCSLL()},
                     {u"vBCIRRF", R.vBCIRRF()},  {u"vIRRF", R.vIRRF()},           {u"vBCRetPrev", R.vBCRetPrev()},
                     {u"vRetPrev", R.vRetPrev()}};
    // Only nonzero values are written. The retTrib path is reached only inside the test, so the
    // group appears only if at least one value is nonzero.
    for (const auto& r : retencoes)
        if (NaoZero(r.valor)) Grava(infNFe_->Caminho(u"total/retTrib"), r.nome, Valor(r.valor));
}

void EscritorNFe::TranspToXML() {
    const TFrete& F = nota_.Frete();
    Elemento& transp = infNFe_->Filho(u"transp");
    // A model 65 note outside layout 2.00 gets modFrete "9" and nothing else, whatever freight
    // data the model holds.
    if (!L200() && nota_.Identificacao().modNF() == QLatin1String("65")) {
        // A consumer invoice has no transport.
        Grava(transp, u"modFrete", QStringLiteral("9"));
        return;
    }
    Grava(transp, u"modFrete", TextoModFrete(F.modFrete()));

    // The transporta group is written only when at least one carrier field is filled.
    if (!F.CNPFCPF().isEmpty() || !F.xNome().isEmpty() || !F.xEnder().isEmpty() || !F.xMun().isEmpty() ||
        !F.UF().isEmpty() || !F.IE().isEmpty()) {
        Elemento& t = transp.Filho(u"transporta");
        // Exactly one document element is chosen by TipoPessoa: CNPJ for a legal entity, CPF for
        // an individual. Any other person type writes neither.
        Grava(t, u"CNPJ", F.CNPFCPF(), !F.CNPFCPF().isEmpty() && F.TipoPessoa() == TTipoPessoa::tpPessoaJuridica);
        Grava(t, u"CPF", F.CNPFCPF(), !F.CNPFCPF().isEmpty() && F.TipoPessoa() == TTipoPessoa::tpPessoaFisica);
        Grava(t, u"xNome", Limpo(F.xNome()), !F.xNome().isEmpty());
        if (!F.IE().isEmpty()) GravaSempre(t, u"IE", F.IE());
        Grava(t, u"xEnder", Limpo(F.xEnder()), !F.xEnder().isEmpty());
        Grava(t, u"xMun", Limpo(F.xMun()), !F.xMun().isEmpty());
        Grava(t, u"UF", F.UF(), !F.UF().isEmpty());
    }

    // retTransp is not written in layout 2.00 and needs a service value. All six fields are then
    // written even when zero. The table lists all six as required, so CFOP must be non-empty here.
    if (!L200() && NaoZero(F.vServ())) {
        Elemento& ret = transp.Filho(u"retTransp");
        Grava(ret, u"vServ", Valor(F.vServ()));
        Grava(ret, u"vBCRet", Valor(F.vBCRet()));
        Grava(ret, u"pICMSRet", Valor(F.pICMSRet()));
        Grava(ret, u"vICMSRet", Valor(F.vICMSRet()));
        Grava(ret, u"CFOP", F.CFOP());
        Grava(ret, u"cMunFG", Numero(F.cMunFG(), padrao::k7Digitos));
    }

    // NaoBranco, unlike isEmpty, keeps a plate made only of blanks from opening veicTransp. Plate
    // and UF are then both written, and both are required.
    if (NaoBranco(F.placa())) {
        Elemento& veic = transp.Filho(u"veicTransp");
        Grava(veic, u"placa", F.placa());
        Grava(veic, u"UF", F.UFPlaca());
        Grava(veic, u"RNTC", F.RNTC(), !F.RNTC().isEmpty());
    }

    if (F.qVol() > 0 || !F.esp().isEmpty() || !F.marca().isEmpty() || !F.nVol().isEmpty() || F.pesoL() > 0 ||
        F.pesoB() > 0) {
        // Adiciona gives a separate vol element on each call, as it does for dup and pag.
        Elemento& vol = transp.Adiciona(u"vol");
        Grava(vol, u"qVol", Numero(F.qVol(), padrao::kVolumes), F.qVol() > 0);
        Grava(vol, u"esp", F.esp(), !F.esp().isEmpty());
        Grava(vol, u"marca", F.marca(), !F.marca().isEmpty());
        Grava(vol, u"nVol", F.nVol(), !F.nVol().isEmpty());
        Grava(vol, u"pesoL", Numero(F.pesoL(), padrao::k3Casas), F.pesoL() > 0);
        Grava(vol, u"pesoB", Numero(F.pesoB(), padrao::k3Casas), F.pesoB() > 0);
    }
}

// Instalments (cobr/dup) for invoices; payments (pag) for consumer invoices of model 65.
void EscritorNFe::CobrToXML() {
    const bool nfce = nota_.Identificacao().modNF() == QLatin1String("65");
    // Instalments are written for any note in layout 2.00, and for notes other than model 65 in
    // later layouts.
    if (L200() || !nfce) {
        for (const auto& t : nota_.Titulos()) {
            // Titles whose value is exactly zero are skipped.
            if (t->vDup() == 0) continue;
            // All dup elements share one cobr parent and each is appended to it.
            Elemento& dup = infNFe_->Filho(u"cobr").Adiciona(u"dup");
            Grava(dup, u"nDup", t->nDup());
            Grava(dup, u"dVenc", Data(t->dVenc()));
            Grava(dup, u"vDup", Valor(t->vDup()));
        }
    }
    // This test is the complement of the one above, so pag is written only for model 65 outside
    // layout 2.00.
    if (L200() || !nfce) return;
    for (const auto& p : nota_.Pag()) {
        Elemento& pag = infNFe_->Adiciona(u"pag");
        Grava(pag, u"tPag", Numero(p->tPag(), padrao::k2Digitos));
        Grava(pag, u"vPag", Valor(p->vPag()));
        const Tcard& card = p->card();
        // The card group is written only when the card has a CNPJ. That CNPJ is completed to 14
        // characters with '0'.
        if (!card.CNPJ().isEmpty()) {
            Grava(pag, u"card/CNPJ", CompletaTexto(card.CNPJ(), 14, true, QLatin1Char('0')));
            Grava(pag, u"card/tBand", Numero(card.tBand(), padrao::k2Digitos));
            Grava(pag, u"card/cAut", card.cAut());
        }
    }
}

// infAdic only when there is some additional information; the export group whenever it has data. A failure
// here is reported and the write goes on.
void EscritorNFe::InfAdicToXML() {
    try {
        const TNotaFiscalEletronica& N = nota_;
        // RegDpec is tested only inside this block, so a DPEC registration with no other
        // additional information is not written.
        if (!N.infAdFisco().isEmpty() || !N.infCpl().isEmpty() || !N.ObsCont().IsEmpty()) {
            Elemento& infAdic = infNFe_->Filho(u"infAdic");
            Grava(infAdic, u"infAdFisco", Limpo(N.infAdFisco()), !N.infAdFisco().isEmpty());
            Grava(infAdic, u"infCpl", Limpo(N.infCpl()), !N.infCpl().isEmpty());
            if (!N.ObsCont().IsEmpty()) {
                // All observations in one, as "campo=texto" joined by ";".
                QString texto;
                for (const auto& o : N.ObsCont())
                    texto += o->xCampo() + QLatin1Char('=') + Limpo(o->xTexto()) + QLatin1Char(';');
                texto.chop(1);
                // Layout 2.00 takes a single obsCont. Later layouts append, so the REGDPEC
                // observation below becomes a separate sibling.
                Elemento& obs = L200() ? infAdic.Filho(u"obsCont") : infAdic.Adiciona(u"obsCont");
                obs.DefineAtributo(u"xCampo", QStringLiteral("OBSZubo"));
                GravaSempre(obs, u"xTexto", texto);
            }
            if (!N.RegDpec().isEmpty()) {
                if (L200()) {
                    Elemento& obs = infAdic.Filho(u"obsFisco");
                    obs.DefineAtributo(u"xCampo", QStringLiteral("REGDPEC"));
                    Grava(obs, u"xTexto", N.RegDpec());
                } else {
                    Elemento& obs = infAdic.Adiciona(u"obsCont");
                    obs.DefineAtributo(u"xCampo", QStringLiteral("REGDPEC"));
                    GravaSempre(obs, u"xTexto", N.RegDpec());
                }
            }
        }
        const TExporta& X = N.Exporta();
        // The element names of the export group depend on the layout. Each is written only when
        // its value is non-empty.
        Grava(*infNFe_, L310() ? u"exporta/UFSaidaPais" : u"exporta/UFEmbarq", X.UFEmbarq(), !X.UFEmbarq().isEmpty());
        Grava(*infNFe_, L310() ? u"exporta/xLocExporta" : u"exporta/xLocEmbarq", X.xLocEmbarq(),
              !X.xLocEmbarq().isEmpty());
    } catch (const EElementoRecusado&) {
        // EElementoRecusado is rethrown before the general rtl::Exception handler can catch it,
        // since that handler would otherwise absorb it.
        throw; // a required value missing or an invalid character ends the write: no document is handed out
    } catch (const rtl::Exception& e) {
        // Any other failure is appended to erros_ after "\n\r" and the write carries on. Nothing
        // written before the failure is undone here.
        erros_ += QLatin1String("\n\r") + e.Message;
    } catch (const std::exception& e) {
        erros_ += QLatin1String("\n\r") + QString::fromUtf8(e.what());
    }
}

void EscritorNFe::CompraToXML() {
    // The compra group appears only when a purchase note number is set.
    if (!nota_.xNEmp().isEmpty()) Grava(*infNFe_, u"compra/xNEmp", nota_.xNEmp());
}

} // namespace nfe::escrita
