// The serializer's writing entry, the layout drivers, the document frame, the identification group (ide) with
// its referenced documents, and the text repair of the finished document.

#include "nfe/xml/nfe_xml_writer.h"

#include "nfe/xml/nfe_serializer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "nfe/xml/nfe_xml_writer_required.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace nfe {

namespace {

using escrita::Leiaute;

// One write: the failures that end it are appended to the error text (line feed, carriage return, message)
// and leave no document text.
bool Executa(const TNFeSerializer& serializer, TNotaFiscalEletronica* nota, Leiaute leiaute, QString& xml,
             QString& erros) {
    xml.clear();
    try {
        if (!nota) throw rtl::Exception(QStringLiteral("Nenhuma nota fiscal para gerar o XML"));
        escrita::EscritorNFe escritor(serializer, *nota, leiaute, erros);
        xml = escritor.Escreve();
    } catch (const rtl::Exception& e) {
        erros += QLatin1String("\n\r") + e.Message;
        xml.clear();
    } catch (const std::exception& e) {
        erros += QLatin1String("\n\r") + QString::fromUtf8(e.what());
        xml.clear();
    }
    return erros.isEmpty();
}

} // namespace

bool TNFeSerializer::NotaToXML(TNotaFiscalEletronica& Nota, QString& Xml, QString& Erro) {
    FNota = &Nota;
    FErroXML.clear();
    bool resultado = false;
    switch (Nota.Versao()) {
    case TVersao::tv200:
        resultado = NotaToXML200();
        break;
    case TVersao::tv300:
        resultado = NotaToXML300();
        break;
    case TVersao::tv310:
        resultado = NotaToXML310();
        break;
    default:
        // Layout 1.10 is not written: nothing happens and the text of the previous write is handed back.
        break;
    }
    Erro = FErroXML;
    Xml = FXML;
    return resultado;
}

bool TNFeSerializer::NotaToXML200() {
    return Executa(*this, FNota, Leiaute::v200, FXML, FErroXML);
}
bool TNFeSerializer::NotaToXML300() {
    return Executa(*this, FNota, Leiaute::v300, FXML, FErroXML);
}
bool TNFeSerializer::NotaToXML310() {
    return Executa(*this, FNota, Leiaute::v310, FXML, FErroXML);
}

} // namespace nfe

namespace nfe::escrita {

namespace {

const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kJustificativa = QStringLiteral("Contingencia em funcao de problemas tecnico de internet");
const QString kXJustPadrao = QStringLiteral("<xJust>") + kJustificativa + QStringLiteral("</xJust>");

// The emission modes the model has beyond the six of the contingency rules (5, contingency on security
// form FS-DA, and 9, off-line NFC-e) are off-line contingencies and follow the rules of mode 2.
QString RegraContingencia(const QString& tpEmis) {
    return Um(tpEmis, {"5", "9"}) ? QStringLiteral("2") : tpEmis;
}

QString TextoIndPag(TFormaPagamento v) {
    switch (v) {
    case TFormaPagamento::fpAVista:
        return QStringLiteral("0");
    case TFormaPagamento::fpAPrazo:
        return QStringLiteral("1");
    case TFormaPagamento::fpOutros:
        return QStringLiteral("2");
    }
    return {};
}

QString TextoFinNFe(TFinalidade v, Leiaute leiaute) {
    switch (v) {
    case TFinalidade::fnNormal:
        return QStringLiteral("1");
    case TFinalidade::fnComplementar:
        return QStringLiteral("2");
    case TFinalidade::fnAjuste:
        return QStringLiteral("3");
    case TFinalidade::fnDevolucaoRetorno:
        // Layouts 2.00 and 3.00 have no code for a return.
        return leiaute == Leiaute::v310 ? QStringLiteral("4") : QString();
    }
    return {};
}

QString TextoProcEmi(TProcessoEmissao v) {
    switch (v) {
    case TProcessoEmissao::peAplicativoContribuinte:
        return QStringLiteral("0");
    case TProcessoEmissao::peAvusaFisco:
        return QStringLiteral("1");
    case TProcessoEmissao::peAvulsaSiteFisco:
        return QStringLiteral("2");
    case TProcessoEmissao::peAvulsaAplicativoFisco:
        return QStringLiteral("3");
    }
    return {};
}

// The group and the name of the element at the path below the parent, as the failure messages name it.
struct Campo {
    QStringView grupo, nome;
    QString Texto() const { return grupo.toString() + QLatin1Char('/') + nome.toString(); }
};

Campo CampoDe(const Elemento& pai, QStringView caminho) {
    const qsizetype barra = caminho.lastIndexOf(u'/');
    Campo campo{pai.Nome(), caminho.sliced(barra + 1)};
    if (barra >= 0) {
        const QStringView antes = caminho.first(barra);
        campo.grupo = antes.sliced(antes.lastIndexOf(u'/') + 1);
    }
    return campo;
}

} // namespace

EscritorNFe::EscritorNFe(const TNFeSerializer& serializer, TNotaFiscalEletronica& nota, Leiaute leiaute, QString& erros)
    : serializer_(serializer), nota_(nota), leiaute_(leiaute), erros_(erros) {}

QString EscritorNFe::TextoLeiaute(Leiaute leiaute) {
    switch (leiaute) {
    case Leiaute::v200:
        return QStringLiteral("2.00");
    case Leiaute::v300:
        return QStringLiteral("3.00");
    case Leiaute::v310:
        break;
    }
    return QStringLiteral("3.10");
}

void EscritorNFe::Grava(Elemento& pai, QStringView caminho, const QString& valor) {
    VerificaObrigatorio(pai, caminho, valor);
    if (L200() && !NaoBranco(valor)) {
        // The path up to the element is touched; the element itself is neither created nor changed.
        if (const qsizetype barra = caminho.lastIndexOf(u'/'); barra >= 0) pai.Caminho(caminho.left(barra));
        return;
    }
    GravaSempre(pai, caminho, valor);
}

void EscritorNFe::Grava(Elemento& pai, QStringView caminho, const QString& valor, bool condicao) {
    if (condicao) Grava(pai, caminho, valor);
}

Elemento& EscritorNFe::GravaSempre(Elemento& pai, QStringView caminho, const QString& valor) {
    VerificaObrigatorio(pai, caminho, valor);
    VerificaCaracteres(pai, caminho, valor);
    Elemento& e = pai.Caminho(caminho);
    e.DefineTexto(valor);
    return e;
}

// An empty value for an element the layout requires ends the write, naming the element and, inside an item,
// the item's number. In layout 2.00, which writes no blank value, a blank one ends it too.
void EscritorNFe::VerificaObrigatorio(const Elemento& pai, QStringView caminho, const QString& valor) const {
    if (L200() ? NaoBranco(valor) : !valor.isEmpty()) return;
    const Campo campo = CampoDe(pai, caminho);
    if (!ElementoObrigatorio(campo.grupo, campo.nome)) return;
    Recusa(QStringLiteral("o elemento obrigatório %1 está vazio").arg(campo.Texto()));
}

// A character XML 1.0 cannot carry would make the document unreadable: the write ends naming the element.
void EscritorNFe::VerificaCaracteres(const Elemento& pai, QStringView caminho, const QString& valor) const {
    const qsizetype posicao = CaractereInvalido(valor);
    if (posicao < 0) return;
    Recusa(QStringLiteral("o elemento %1 contém um caractere inválido (%2)")
               .arg(CampoDe(pai, caminho).Texto(), CodigoCaractere(valor, posicao)));
}

void EscritorNFe::Recusa(const QString& texto) const {
    QString mensagem = QStringLiteral("XML da NF-e não gerado: ") + texto;
    if (item_ > 0) mensagem += QStringLiteral(" no item %1").arg(item_);
    throw EElementoRecusado(mensagem + QLatin1Char('.'));
}

QString EscritorNFe::Le(Elemento& pai, QStringView caminho) {
    return pai.Caminho(caminho).Texto();
}

QString EscritorNFe::Escreve() {
    TIde& I = nota_.Identificacao();
    const QString versao = TextoLeiaute(leiaute_);
    // Default model number: layout 2.00 knows model 55 only.
    if (L200() || I.modNF().isEmpty()) I.set_modNF(QStringLiteral("55"));

    NFe_.DefineAtributo(u"xmlns", kNamespace);
    infNFe_ = &NFe_.Filho(u"infNFe");
    infNFe_->DefineAtributo(u"versao", versao);
    // Reading the key may build it, which also sets cDV: so it is read after the model default and before ide.
    infNFe_->DefineAtributo(u"Id", QStringLiteral("NFe") + nota_.ChaveDeAcesso());

    IdeToXML();
    EmitenteToXML();
    DestinatarioToXML();
    if (L310()) {
        LocalToXML();
        if (!nota_.AutXML().IsEmpty()) AutXMLToXML();
    }
    DetToXML();
    TotalToXML();
    TranspToXML();
    CobrToXML();
    InfAdicToXML();
    if (L310()) CompraToXML();

    return InsereContingencia(ReparaTexto(NFe_.Serializa()));
}

void EscritorNFe::IdeToXML() {
    const TIde& I = nota_.Identificacao();
    Elemento& ide = infNFe_->Filho(u"ide");
    const bool nfce = I.modNF() == QLatin1String("65");
    Grava(ide, u"cUF", Numero(I.cUF(), padrao::k2Digitos));
    Grava(ide, u"cNF", Numero(I.cNF(), padrao::k8Digitos));
    Grava(ide, u"natOp", I.natOp());
    const QString indPag = TextoIndPag(I.indPag());
    Grava(ide, u"indPag", indPag, !indPag.isEmpty());
    Grava(ide, u"mod", I.modNF());
    Grava(ide, u"serie", Numero(I.serie(), padrao::kInteiro));
    Grava(ide, u"nNF", Numero(I.nNF(), padrao::kInteiro));
    if (L200()) {
        Grava(ide, u"dEmi", Data(I.dhEmi()));
        Grava(ide, u"dSaiEnt", Data(I.dhSaiEnt()), I.dhSaiEnt() != 0);
    } else {
        Grava(ide, u"dhEmi", serializer_.FormataDataHoraUTC(I.dhEmi()));
        if (I.dhSaiEnt() != 0 && !nfce) Grava(ide, u"dhSaiEnt", serializer_.FormataDataHoraUTC(I.dhSaiEnt()));
    }
    Grava(ide, u"tpNF", I.tpNF() == TTipoNota::tnEntrada ? QStringLiteral("0") : QStringLiteral("1"));
    if (!L200()) DestinoToXML(ide);
    Grava(ide, u"cMunFG", Numero(I.cMunFG(), padrao::kInteiro));
    if (!L310() && !I.NFref().IsEmpty()) NFrefToXML(ide);
    Grava(ide, u"tpImp", !L200() && nfce ? QStringLiteral("4") : QStringLiteral("1"));
    Grava(ide, u"tpEmis", QString::number(CodigoFormaEmissao(I.tpEmis())));
    Grava(ide, u"cDV", Inteiro(I.cDV()));
    Grava(ide, u"tpAmb", I.tpAmb() == TTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2"));
    const QString finNFe = TextoFinNFe(I.finNFe(), leiaute_);
    Grava(ide, u"finNFe", finNFe, !finNFe.isEmpty());
    if (L300()) {
        const bool fisica = nota_.Destinatario().TipoPessoa() == TTipoPessoa::tpPessoaFisica;
        Grava(ide, u"indFinal", fisica ? QStringLiteral("1") : QStringLiteral("0"));
        Grava(ide, u"indPres", QStringLiteral("1"));
    } else if (L310()) {
        Grava(ide, u"indFinal", I.indFinal());
        Grava(ide, u"indPres", I.indPres());
    }
    const QString procEmi = TextoProcEmi(I.procEmi());
    Grava(ide, u"procEmi", procEmi, !procEmi.isEmpty());
    Grava(ide, u"verProc", I.verProc());
    ContingenciaToXML(ide);
    // In 3.10 the referenced documents close the group, after the contingency pair, as its schema has them.
    if (L310() && !I.NFref().IsEmpty()) NFrefToXML(ide);
}

// idDest: several writes onto the same element, the last one that applies wins.
void EscritorNFe::DestinoToXML(Elemento& ide) {
    const TIde& I = nota_.Identificacao();
    if (L310() && I.idDest() >= 1) {
        Grava(ide, u"idDest", Inteiro(I.idDest()));
        return;
    }
    const QString& ufEmit = nota_.Emitente().enderEmit().UF();
    const QString& ufDest = nota_.Destinatario().enderDest().UF();
    Grava(ide, u"idDest", ufEmit == ufDest ? QStringLiteral("1") : QStringLiteral("2"));
    if (ufDest == QLatin1String("EX")) {
        const bool saidaOuEntradaInterna = L310() && Um(PrimeiroDigitoCFOP(), {"5", "1"});
        Grava(ide, u"idDest", saidaOuEntradaInterna ? QStringLiteral("1") : QStringLiteral("3"));
    }
}

void EscritorNFe::ContingenciaToXML(Elemento& ide) {
    const TIde& I = nota_.Identificacao();
    const QString tpEmis = RegraContingencia(Le(ide, u"tpEmis"));
    if (L310()) {
        // The model's dhCont and xJust are not read: the entry time is the time of writing.
        if (Um(tpEmis, {"2", "3", "4", "6", "7"})) {
            contingencia_ = serializer_.FormataDataHoraUTC(rtl::Now());
            Grava(ide, u"dhCont", contingencia_);
            Grava(ide, u"xJust", kJustificativa);
        }
        return;
    }
    if (Um(tpEmis, {"2", "3", "4"})) {
        Grava(ide, u"dhCont", DataHora(I.dhCont()), I.dhCont() != 0);
        Grava(ide, u"xJust", I.xJust(), !I.xJust().isEmpty());
    }
    if (Um(tpEmis, {"2", "4", "6", "7"}) && rtl::Trim(Le(ide, u"xJust")).isEmpty()) {
        contingencia_ = DataHora(rtl::Now());
        Grava(ide, u"xJust", kJustificativa);
    }
}

void EscritorNFe::NFrefToXML(Elemento& ide) {
    for (const auto& ref : nota_.Identificacao().NFref()) {
        Elemento& NFref = ide.Adiciona(u"NFref");
        Grava(NFref, u"refNFe", ref->refNFe(), !ref->refNFe().isEmpty());
        const TRefNF& nf = ref->RefNF();
        if (nf.cUF() != 0) {
            Elemento& g = NFref.Filho(u"refNF");
            Grava(g, u"cUF", Inteiro(nf.cUF()));
            Grava(g, u"AAMM", nf.AAMM());
            Grava(g, u"CNPJ", nf.CNPJ());
            Grava(g, u"mod", nf.modelo());
            Grava(g, u"serie", Inteiro(nf.serie()));
            Grava(g, u"nNF", Inteiro(nf.nNF()));
        }
        const TRefNFP& nfp = ref->RefNFP();
        if (nfp.cUF() != 0) {
            Elemento& g = NFref.Filho(u"refNFP");
            Grava(g, u"cUF", Inteiro(nfp.cUF()));
            Grava(g, u"AAMM", nfp.AAMM());
            Grava(g, nfp.CNPJCPF().length() < 12 ? u"CPF" : u"CNPJ", nfp.CNPJCPF());
            Grava(g, u"IE", nfp.IE());
            Grava(g, u"mod", nfp.modelo());
            Grava(g, u"serie", Inteiro(nfp.serie()));
            Grava(g, u"nNF", Inteiro(nfp.nNF()));
        }
        const TRefECF& ecf = ref->RefECF();
        if (!ecf.modelo().isEmpty()) {
            Elemento& g = NFref.Filho(u"refECF");
            Grava(g, u"mod", ecf.modelo());
            Grava(g, u"nECF", ecf.nECF());
            Grava(g, u"nCOO", ecf.nCOO());
        }
    }
}

QString EscritorNFe::PrimeiroDigitoCFOP() const {
    const auto& produtos = nota_.Produtos();
    if (produtos.IsEmpty()) return {};
    return produtos[produtos.Count() - 1].CFOP().left(1);
}

// The empty-value marker "-" becomes an empty element, and a margin that rounds to zero is dropped.
QString EscritorNFe::ReparaTexto(QString texto) const {
    static const struct {
        QLatin1String de, para;
    } trocas[] = {
        {QLatin1String("<IE>-</IE>"), QLatin1String("<IE></IE>")},
        {QLatin1String("<cEAN>-</cEAN>"), QLatin1String("<cEAN></cEAN>")},
        {QLatin1String("<cEANTrib>-</cEANTrib>"), QLatin1String("<cEANTrib></cEANTrib>")},
        {QLatin1String("<pMVAST>0.00</pMVAST>"), QLatin1String("")},
        {QLatin1String("<CNPJ>-</CNPJ>"), QLatin1String("<CNPJ></CNPJ>")},
    };
    for (const auto& t : trocas)
        texto.replace(t.de, t.para, Qt::CaseInsensitive);
    return texto;
}

// Layouts 2.00 and 3.00 get dhCont right before the default justification when the model gave none.
QString EscritorNFe::InsereContingencia(QString texto) {
    if (texto.contains(QLatin1String("<dhCont>"))) return texto;
    const QString tpEmis = RegraContingencia(Le(infNFe_->Filho(u"ide"), u"tpEmis"));
    if (Um(tpEmis, {"2", "4", "6", "7"}))
        texto.replace(kXJustPadrao,
                      QStringLiteral("<dhCont>") + contingencia_ + QStringLiteral("</dhCont>") + kXJustPadrao,
                      Qt::CaseInsensitive);
    return texto;
}

} // namespace nfe::escrita
