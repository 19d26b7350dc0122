// The parties of the document: issuer (emit), recipient (dest), in 3.10 the pick-up or delivery place and
// the authorised downloaders (autXML).

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "utilities/zubo_utils.h"

namespace nfe::escrita {

namespace {

// The published values of documents issued in the homologation (test) environment.
const QString kCNPJHomologacao = QStringLiteral("99999999000191");
const QString kNomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

struct Destinatario {
    bool estrangeiro; // UF "EX"
    bool curto;       // fewer than 12 characters: a CPF
    bool homologacao;
};

Destinatario Classifica(const TNotaFiscalEletronica& nota) {
    const TDestinatario& D = nota.Destinatario();
    return {D.enderDest().UF() == QLatin1String("EX"), D.CNPJCPF().length() < 12,
            nota.Identificacao().tpAmb() == TTipoAmbiente::taHomologacao};
}

bool EnderecoVazio(const TEndereco& e) {
    return e.xLgr().isEmpty() && e.nro().isEmpty() && e.xCpl().isEmpty() && e.xBairro().isEmpty() &&
           e.xMun().isEmpty() && e.UF().isEmpty() && e.xPais().isEmpty() && e.fone().isEmpty() && e.cMun() == 0 &&
           e.CEP() == 0 && e.cPais() == 0;
}

// The model stores the recipient's name with a lone ampersand already as an entity; the document escapes
// its texts itself, so the entity is turned back into the character to be escaped once.
QString NomeSemEntidade(QString nome) {
    return nome.replace(QLatin1String(" &amp; "), QLatin1String(" & "));
}

} // namespace

void EscritorNFe::EnderecoToXML(Elemento& ender, const TEndereco& e) {
    Grava(ender, u"xLgr", Limpo(e.xLgr()));
    Grava(ender, u"nro", e.nro());
    const QString xCpl = Limpo(e.xCpl());
    Grava(ender, u"xCpl", xCpl, !xCpl.isEmpty());
    Grava(ender, u"xBairro", Limpo(e.xBairro()));
    Grava(ender, u"cMun", Inteiro(e.cMun()));
    Grava(ender, u"xMun", Limpo(e.xMun()));
    Grava(ender, u"UF", e.UF());
    Grava(ender, u"CEP", Numero(e.CEP(), padrao::k8Digitos));
    Grava(ender, u"cPais", Inteiro(e.cPais()));
    Grava(ender, u"xPais", e.xPais());
    // An empty telephone would not pass the layout's pattern: it is left out.
    Grava(ender, u"fone", e.fone(), !e.fone().isEmpty());
}

// The issuer up to its address, then the recipient's identification, then the issuer's registrations.
void EscritorNFe::EmitenteToXML() {
    const TEmitente& E = nota_.Emitente();
    Elemento& emitente = infNFe_->Filho(u"emit");
    Grava(emitente, u"CNPJ", E.CNPJ());
    Grava(emitente, u"xNome", Limpo(E.xNome()));
    // An empty trade name is left out: the layouts do not accept it empty.
    const QString xFant = Limpo(E.xFant());
    Grava(emitente, u"xFant", xFant, !xFant.isEmpty());
    EnderecoToXML(emitente.Filho(u"enderEmit"), E.enderEmit());
    IdentificacaoDestinatarioToXML();
    EmitenteIEToXML();
}

void EscritorNFe::EmitenteIEToXML() {
    const TEmitente& E = nota_.Emitente();
    Elemento& emitente = infNFe_->Filho(u"emit");
    Grava(emitente, u"IE", E.IE(), NaoBranco(E.IE()));
    Grava(emitente, u"IEST", E.IEST(), NaoBranco(E.IEST()));
    Grava(emitente, u"IM", E.IM(), !E.IM().isEmpty());
    Grava(emitente, u"CNAE", E.CNAE(), !E.CNAE().isEmpty());
    Grava(emitente, u"CRT", E.CRT(), !E.CRT().isEmpty());
}

void EscritorNFe::IdentificacaoDestinatarioToXML() {
    const TDestinatario& D = nota_.Destinatario();
    const Destinatario d = Classifica(nota_);
    Elemento& dest = infNFe_->Filho(u"dest");
    if (L310()) {
        if (d.estrangeiro)
            Grava(dest, u"idEstrangeiro", CompletaTexto(D.idEstrangeiro(), 20, true, QLatin1Char('0')));
        else
            // In homologation a CPF goes into CNPJ, which the homologation rule then replaces.
            Grava(dest, d.curto && !d.homologacao ? u"CPF" : u"CNPJ", D.CNPJCPF());
    } else if (!d.homologacao) {
        if (d.estrangeiro)
            Grava(dest, u"CNPJ", QStringLiteral("-"));
        else
            Grava(dest, d.curto ? u"CPF" : u"CNPJ", D.CNPJCPF());
    } else {
        Grava(dest, u"CNPJ", !d.estrangeiro && !d.curto ? kCNPJHomologacao : QStringLiteral("-"));
    }
}

void EscritorNFe::DestinatarioToXML() {
    const TDestinatario& D = nota_.Destinatario();
    const Destinatario d = Classifica(nota_);
    Elemento& dest = infNFe_->Filho(u"dest");
    Grava(dest, u"xNome", d.homologacao ? kNomeHomologacao : NomeSemEntidade(D.xNome()));
    // A recipient without an address (a consumer of an NFC-e) has no enderDest in 3.00 and 3.10, where the
    // group is optional; layout 2.00 requires it.
    if (L200() || !EnderecoVazio(D.enderDest())) EnderecoToXML(dest.Filho(u"enderDest"), D.enderDest());
    if (L310()) IndicadorIEToXML(dest);
    InscricaoDestinatarioToXML(dest);
    Grava(dest, u"ISUF", D.ISUF(), !D.ISUF().isEmpty());
    if (L310()) Grava(dest, u"IM", D.IM(), !D.IM().isEmpty());
    if (!L200()) Grava(dest, u"email", D.Email(), !D.Email().isEmpty());
    if (L310() && d.homologacao) HomologacaoToXML(dest);
}

// indIEDest (3.10).
void EscritorNFe::IndicadorIEToXML(Elemento& dest) {
    const TDestinatario& D = nota_.Destinatario();
    const TIde& I = nota_.Identificacao();
    QString indicador;
    if (I.modNF() == QLatin1String("65") || Classifica(nota_).estrangeiro) {
        indicador = QStringLiteral("9");
    } else if (!D.indIEDest().isEmpty()) {
        indicador = D.indIEDest();
    } else {
        indicador = D.IE() == QLatin1String("ISENTO") ? QStringLiteral("2")
                    : !D.IE().isEmpty()               ? QStringLiteral("1")
                                                      : QStringLiteral("9");
        // A final consumer overrides the registration.
        if (I.indFinal() == QLatin1String("1")) indicador = QStringLiteral("9");
    }
    Grava(dest, u"indIEDest", indicador);
}

// IE of the recipient; "-" gives an empty element after the text repair.
void EscritorNFe::InscricaoDestinatarioToXML(Elemento& dest) {
    const TDestinatario& D = nota_.Destinatario();
    const Destinatario d = Classifica(nota_);
    const bool nfce = nota_.Identificacao().modNF() == QLatin1String("65");
    const QString semMascara = RemoveMascara(D.IE());
    const bool inscrito = !semMascara.isEmpty() && D.IE() != QLatin1String("ISENTO");
    if (L310()) {
        if (!nfce && inscrito && (!d.homologacao || (!d.estrangeiro && !d.curto))) Grava(dest, u"IE", semMascara);
    } else if (L300()) {
        if (nfce) return;
        if (d.homologacao)
            Grava(dest, u"IE", QStringLiteral("-"));
        else if (inscrito)
            Grava(dest, u"IE", semMascara);
    } else {
        Grava(dest, u"IE", d.homologacao || semMascara.isEmpty() ? QStringLiteral("-") : semMascara);
    }
}

// 3.10 homologation: the test CNPJ in place of a CPF, and the registration cleared in the model.
void EscritorNFe::HomologacaoToXML(Elemento& dest) {
    TDestinatario& D = nota_.Destinatario();
    const Destinatario d = Classifica(nota_);
    if (d.estrangeiro) {
        Grava(dest, u"idEstrangeiro", CompletaTexto(D.idEstrangeiro(), 20, true, QLatin1Char('0')));
        D.set_IE(QString());
    } else if (d.curto) {
        Grava(dest, u"CNPJ", kCNPJHomologacao);
        Grava(dest, u"indIEDest", QStringLiteral("9"));
        D.set_IE(QString());
    }
}

// retirada or entrega (3.10): the recipient's document number with the issuer's address.
void EscritorNFe::LocalToXML() {
    Elemento& ide = infNFe_->Filho(u"ide");
    const QString indPres = Le(ide, u"indPres");
    const QString idDest = Le(ide, u"idDest");
    QStringView nome;
    if (nota_.Identificacao().tpNF() == TTipoNota::tnEntrada && indPres == QLatin1String("1") &&
        idDest == QLatin1String("1"))
        nome = u"retirada";
    else if (indPres == QLatin1String("1") && idDest == QLatin1String("2"))
        nome = u"entrega";
    else
        return;
    const QString& numero = nota_.Destinatario().CNPJCPF();
    Elemento& local = infNFe_->Filho(nome);
    Grava(local, numero.length() < 12 ? u"CPF" : u"CNPJ", numero);
    Elemento& ender = infNFe_->Caminho(u"emit/enderEmit");
    Grava(local, u"xLgr", Le(ender, u"xLgr"));
    Grava(local, u"nro", Le(ender, u"nro"));
    // From the model, so that reading it back does not create an empty xCpl in enderEmit.
    const QString xCpl = Limpo(nota_.Emitente().enderEmit().xCpl());
    Grava(local, u"xCpl", xCpl, !xCpl.isEmpty());
    Grava(local, u"xBairro", Le(ender, u"xBairro"));
    Grava(local, u"cMun", Le(ender, u"cMun"));
    Grava(local, u"xMun", Le(ender, u"xMun"));
    Grava(local, u"UF", Le(ender, u"UF"));
}

void EscritorNFe::AutXMLToXML() {
    for (const auto& aut : nota_.AutXML()) {
        Elemento& autXML = infNFe_->Adiciona(u"autXML");
        Grava(autXML, aut->CNPJCPF().length() < 12 ? u"CPF" : u"CNPJ", aut->CNPJCPF());
    }
}

} // namespace nfe::escrita
