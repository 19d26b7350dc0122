// Stand-in for the outside NF-e XML generator: one export,
//   GeraNFeletronica(dal::TSQLConnection*, QString& tecnologia, nfe::TNfeParam*, QString& status,
//                    QString& descricao) -> bool
// It reads the invoice the block names (EMPRESA, REVENDA, NroNota, Serie, TipoTransacao) over the handed
// connection: the header FAT_MOVIMENTO_CAPA (the lowest CONTADOR when there are several), its parts lines
// FAT_MOVIMENTO_ITEM with PEC_ITEM_ESTOQUE (description, POSICAO_FISCAL as NCM, unit), the dealer GER_REVENDA with
// its state GER_ESTADO, and the customer FAT_CLIENTE with FAT_PESSOA_JURIDICA.CGC or FAT_PESSOA_FISICA.CPF. From
// them it builds an invoice model (model 55, layout 3.10) and writes it with the system's writer:
//   ide     cUF = the dealer state's COD_UF; cNF = 10000000 + the invoice number modulo 90000000; natOp "Venda de
//           mercadoria" (output) or "Entrada de mercadoria" (EntradaSaida "E"); cash payment; series and number
//           of the block; dhEmi = the block's DataHora; cMunFG and every cMun = COD_UF * 100000 (no municipality
//           table is kept); environment = GER_REVENDA.NFE_AMBIENTE (1 production, else homologation); time
//           zone = GER_REVENDA.FUSO_HORARIO, -3 when not set; indFinal "1" for a person, "0" for a company.
//   emit    CNPJ, RAZAO_SOCIAL, NOME_FANTASIA, address columns and INSC_ESTADUAL of the dealer; CRT 3.
//   dest    NOME, FISJUR ("F" a person: CPF, else a company: CGC), the billing address (LOGRADOURO_COBRANCA,
//           BAIRRO_COBRANCA, UF_COBRANCA, else the dealer's state), CIDADE, CEP and E_MAIL_TRABALHO.
//   infAdic infCpl "Nota fiscal <number> serie <series> transacao <type>" (the DPEC registration of the twin
//           goes into an obsCont of this group, which the writer opens only when it has some information).
//   det     one per line in ORDEM: code ITEM_ESTOQUE, quantity QUANTIDADE (1 when not set), total
//           VAL_TOTAL_NOTA_ITEM, unit value total / quantity.
// The one tax mapping (fixed, not the maker's rules): CFOP 5102 (6102 when the customer's state differs; 1102
// and 2102 for an entry), ICMS origin 0 CST 00 at 18% of the line total, PIS CST 01 at 1.65% and COFINS CST 01
// at 7.6%; the totals are the sums.
// It stores the document as windows-1252 bytes in FAT_MOVIMENTO_NFE.XML_NFE (the row inserted with the
// header's counter when missing) and its key in FAT_MOVIMENTO_CAPA.NFE_CHAVE_ACESSO; then a contingency twin
// (emission type 4, or 6 when the dealer's NFE_TIPO_CONTINGENCIA, which the session's TipoContingenciaNFe is
// loaded from, is "S") whose DPEC registration is "@REG_DPEC@" for the send to fill, in XML_NFE_DPEC, with its
// key in DPEC_CHAVE_NFE. All writes run in one transaction (the caller's when there is one).
// Answers: True leaving the status and description as they came; False with status "901" when the header is
// missing, "902" when it has no parts lines, "903" without the dealer, "904" without the customer, "905" when the
// writer refuses the model (its errors as description) or the document holds a character windows-1252 lacks.
// Errors of the database or of the model (a series that is not a number) are raised.
// For tests: TARNEKZOVNFEDB_FALHA "falso" answers False with status "999" and "Falha simulada do gerador de
// XML."; "excecao" or "excecao:<text>" raises rtl::Exception with that text. DiarioTarnekZovNfeDb(lines, clear)
// hands the journal: one line per call, "GeraNFeletronica" and "name=value" for the technology text and every
// field of the block, tab-separated.

#include <QStringEncoder>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>

#include "nfe/bridge/nfe_param.h"
#include "data/nfe/tarnek_zov_nfe_db_api.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "nfe/xml/nfe_xml_writer_document.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

#define TZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace nfe;

QStringList& Diario() {
    static QStringList linhas;
    return linhas;
}

// The first row of a query by column name (null values for a missing row or column).
class Linha {
public:
    Linha(dal::TSQLConnection* conexao, const QString& sql, dal::TNamedValues valores)
        : r_(conexao->Query(sql, dal::NamedParams(valores))) {}
    bool Vazia() const { return r_.Rows.Rows.isEmpty(); }
    int Quantas() const { return int(r_.Rows.Rows.size()); }
    QVariant Valor(const char* coluna, int linha = 0) const {
        const int i = r_.Fields.IndexOf(QLatin1String(coluna));
        if (i < 0 || linha >= Quantas()) return {};
        return r_.Rows.Rows.at(linha).Values.value(i);
    }
    QString Texto(const char* coluna, int linha = 0) const { return dal::ValueToText(Valor(coluna, linha)).trimmed(); }
    double Numero(const char* coluna, int linha = 0) const {
        const QVariant v = Valor(coluna, linha);
        return v.isNull() ? 0 : v.toDouble();
    }

private:
    dal::TQueryResult r_;
};

QString Digitos(const QString& texto) {
    QString d;
    for (const QChar c : texto)
        if (c.isDigit()) d += c;
    return d;
}

QString Ou(const QString& texto, const QString& padrao) { return texto.isEmpty() ? padrao : texto; }

double Centavos(double v) { return std::round(v * 100) / 100; }

void Endereco(TEndereco& e, const QString& xLgr, const QString& nro, const QString& xCpl, const QString& xBairro,
              int cMun, const QString& xMun, const QString& UF, const QString& cep) {
    e.set_xLgr(Ou(xLgr, QStringLiteral("Nao informado")));
    e.set_nro(Ou(nro, QStringLiteral("SN")));
    if (!xCpl.isEmpty()) e.set_xCpl(xCpl);
    e.set_xBairro(Ou(xBairro, QStringLiteral("Nao informado")));
    e.set_cMun(cMun);
    e.set_xMun(Ou(xMun, QStringLiteral("Nao informado")));
    e.set_UF(UF);
    e.set_CEP(Digitos(cep).toInt());
    e.set_cPais(1058);
    e.set_xPais(QStringLiteral("Brasil"));
}

struct Chave {
    int empresa, revenda, nota;
    QString serie, tipo;
};

struct Resultado {
    bool ok = false;
    QString status, descricao;
};

Resultado Falha(const char* status, const QString& descricao) { return {false, QLatin1String(status), descricao}; }

void Anota(const QString& tecnologia, const TNfeParam& p) {
    auto b = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };
    const QStringList campos{
        QStringLiteral("GeraNFeletronica"),
        QStringLiteral("Tecnologia=") + tecnologia,
        QStringLiteral("DataHora=") + rtl::DateTimeToStr(p.DataHora),
        QStringLiteral("Revenda=%1").arg(p.Revenda),
        QStringLiteral("EntradaSaida=") + p.EntradaSaida.Texto(),
        QStringLiteral("TipoNota=") + p.TipoNota.Texto(),
        QStringLiteral("NroNota=%1").arg(p.NroNota),
        QStringLiteral("Serie=") + p.Serie.Texto(),
        QStringLiteral("Empresa=%1").arg(p.Empresa),
        QStringLiteral("TipoPeca=") + p.TipoPeca.Texto(),
        QStringLiteral("TipoMarca=") + p.TipoMarca.Texto(),
        QStringLiteral("TipoTransacao=") + p.TipoTransacao.Texto(),
        QStringLiteral("Formulario=%1").arg(p.Formulario),
        QStringLiteral("ValorLiquido=") + b(p.ValorLiquido),
        QStringLiteral("Contato=%1").arg(p.Contato),
        QStringLiteral("Marca=") + p.Marca.Texto(),
        QStringLiteral("ImpTitulosVlrProporcional=") + b(p.ImpTitulosVlrProporcional),
        QStringLiteral("CodigoMD5=") + p.CodigoMD5.Texto(),
        QStringLiteral("Origem=") + p.Origem.Texto(),
        QStringLiteral("SerieNotaCupom=") + p.SerieNotaCupom.Texto(),
        QStringLiteral("CodCFONFCupom=%1").arg(p.CodCFONFCupom),
        QStringLiteral("NumeroNotaCupom=%1").arg(p.NumeroNotaCupom),
        QStringLiteral("OSSelecIVECO=") + p.OSSelecIVECO.Texto(),
        QStringLiteral("NotaCupom=") + b(p.NotaCupom),
        QStringLiteral("GeraNFSeAposCupom=") + b(p.GeraNFSeAposCupom),
        QStringLiteral("ImprimeVlrLiquidoFCX=") + b(p.ImprimeVlrLiquidoFCX),
    };
    Diario() << campos.join(QLatin1Char('\t'));
}

// Fills the model from the invoice's rows; a failure answer when one of them is missing.
Resultado MontaNota(dal::TSQLConnection* c, const Chave& k, const TNfeParam& p, const Linha& capa,
                    TNotaFiscalEletronica& nota, QString& tipoContingencia) {
    const Linha itens(c,
                      QStringLiteral("select I.ORDEM, I.ITEM_ESTOQUE, I.QUANTIDADE, I.VAL_TOTAL_NOTA_ITEM, "
                                     "P.DES_ITEM_ESTOQUE, P.POSICAO_FISCAL, P.UNIDADE_MEDIDA "
                                     "from FAT_MOVIMENTO_ITEM I left join PEC_ITEM_ESTOQUE P "
                                     "on P.EMPRESA = I.EMPRESA and P.ITEM_ESTOQUE = I.ITEM_ESTOQUE "
                                     "where I.EMPRESA = :EMPRESA and I.REVENDA = :REVENDA and "
                                     "I.NUMERO_NOTA_FISCAL = :NOTA and I.SERIE_NOTA_FISCAL = :SERIE and "
                                     "I.TIPO_TRANSACAO = :TIPO and I.CONTADOR = :CONTADOR order by I.ORDEM"),
                      {{"EMPRESA", k.empresa},
                       {"REVENDA", k.revenda},
                       {"NOTA", k.nota},
                       {"SERIE", k.serie},
                       {"TIPO", k.tipo},
                       {"CONTADOR", capa.Valor("CONTADOR")}});
    if (itens.Vazia()) return Falha("902", QStringLiteral("Nota fiscal [%1] sem itens de peças.").arg(k.nota));
    const Linha revenda(c,
                        QStringLiteral("select R.*, E.COD_UF from GER_REVENDA R left join GER_ESTADO E on E.UF = R.UF "
                                       "where R.EMPRESA = :EMPRESA and R.REVENDA = :REVENDA"),
                        {{"EMPRESA", k.empresa}, {"REVENDA", k.revenda}});
    if (revenda.Vazia()) return Falha("903", QStringLiteral("Revenda [%1] não encontrada.").arg(k.revenda));
    const QVariant cliente = capa.Valor("CLIENTE");
    const Linha cli(c,
                    QStringLiteral("select C.*, J.CGC, F.CPF from FAT_CLIENTE C "
                                   "left join FAT_PESSOA_JURIDICA J on J.CLIENTE = C.CLIENTE "
                                   "left join FAT_PESSOA_FISICA F on F.CLIENTE = C.CLIENTE where C.CLIENTE = :CLIENTE"),
                    {{"CLIENTE", cliente}});
    if (cli.Vazia()) return Falha("904", QStringLiteral("Cliente [%1] não encontrado.").arg(dal::ValueToText(cliente)));
    tipoContingencia = revenda.Texto("NFE_TIPO_CONTINGENCIA");

    const int cUF = int(revenda.Numero("COD_UF"));
    const int cMun = cUF * 100000;
    const QString ufRevenda = revenda.Texto("UF");
    const QString ufCliente = Ou(cli.Texto("UF_COBRANCA"), ufRevenda);
    const bool entrada = p.EntradaSaida.Texto() == QLatin1String("E");
    const bool pessoa = cli.Texto("FISJUR") == QLatin1String("F");
    const QVariant fuso = revenda.Valor("FUSO_HORARIO");

    nota.set_Versao(TVersao::tv310);
    nota.set_infCpl(QStringLiteral("Nota fiscal %1 serie %2 transacao %3").arg(k.nota).arg(k.serie, k.tipo));
    nota.set_TimeZone(fuso.isNull() ? -3 : fuso.toInt());
    TIde& I = nota.Identificacao();
    I.set_cUF(cUF);
    I.set_cNF(10000000 + k.nota % 90000000);
    I.set_natOp(entrada ? QStringLiteral("Entrada de mercadoria") : QStringLiteral("Venda de mercadoria"));
    I.set_indPag(TFormaPagamento::fpAVista);
    I.set_modNF(QStringLiteral("55"));
    I.set_serie(rtl::StrToInt(k.serie));
    I.set_nNF(k.nota);
    I.set_dhEmi(p.DataHora);
    I.set_tpNF(entrada ? TTipoNota::tnEntrada : TTipoNota::tnSaida);
    I.set_cMunFG(cMun);
    I.set_tpEmis(TFormaEmissao::feNormal);
    I.set_tpAmb(revenda.Numero("NFE_AMBIENTE") == 1 ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao);
    I.set_finNFe(TFinalidade::fnNormal);
    I.set_indFinal(pessoa ? QStringLiteral("1") : QStringLiteral("0"));
    I.set_indPres(QStringLiteral("1"));
    I.set_procEmi(TProcessoEmissao::peAplicativoContribuinte);
    I.set_verProc(QStringLiteral("TarnekZovNfeDb 1.0"));

    TEmitente& E = nota.Emitente();
    E.set_CNPJ(Digitos(revenda.Texto("CNPJ")).rightJustified(14, QLatin1Char('0')));
    E.set_xNome(revenda.Texto("RAZAO_SOCIAL"));
    E.set_xFant(revenda.Texto("NOME_FANTASIA"));
    Endereco(E.enderEmit(), revenda.Texto("ENDERECO"), revenda.Texto("NRO_ENDERECO"), revenda.Texto("COMPLEMENTO"),
             revenda.Texto("BAIRRO"), cMun, revenda.Texto("CIDADE"), ufRevenda, revenda.Texto("CEP"));
    E.set_IE(Digitos(revenda.Texto("INSC_ESTADUAL")));
    E.set_CRT(QStringLiteral("3"));

    TDestinatario& D = nota.Destinatario();
    D.set_TipoPessoa(pessoa ? TTipoPessoa::tpPessoaFisica : TTipoPessoa::tpPessoaJuridica);
    D.set_CNPJCPF(pessoa ? cli.Texto("CPF").rightJustified(11, QLatin1Char('0'))
                         : cli.Texto("CGC").rightJustified(14, QLatin1Char('0')));
    D.set_xNome(cli.Texto("NOME"));
    Endereco(D.enderDest(), cli.Texto("LOGRADOURO_COBRANCA"), QString(), QString(), cli.Texto("BAIRRO_COBRANCA"),
             cMun, cli.Texto("CIDADE"), ufCliente, cli.Texto("CEP"));
    D.set_indIEDest(QStringLiteral("9"));
    if (!cli.Texto("E_MAIL_TRABALHO").isEmpty()) D.set_Email(cli.Texto("E_MAIL_TRABALHO"));

    const bool foraDoEstado = ufCliente != ufRevenda;
    const QString cfop = entrada ? (foraDoEstado ? "2102" : "1102") : (foraDoEstado ? "6102" : "5102");
    double vProdTotal = 0, vICMSTotal = 0, vPISTotal = 0, vCOFINSTotal = 0;
    for (int i = 0; i < itens.Quantas(); ++i) {
        const double quantidade = itens.Numero("QUANTIDADE", i) > 0 ? itens.Numero("QUANTIDADE", i) : 1;
        const double vProd = Centavos(itens.Numero("VAL_TOTAL_NOTA_ITEM", i));
        const QString ncm = Digitos(itens.Texto("POSICAO_FISCAL", i));
        TProduto& prod = nota.Produtos().Add();
        prod.set_cProd(Ou(itens.Texto("ITEM_ESTOQUE", i), QStringLiteral("SEM CODIGO")));
        prod.set_xProd(Ou(itens.Texto("DES_ITEM_ESTOQUE", i), QStringLiteral("Peca")));
        prod.set_NCM(ncm.size() == 8 ? ncm : QStringLiteral("00"));
        prod.set_CFOP(cfop);
        const QString unidade = Ou(itens.Texto("UNIDADE_MEDIDA", i).left(6), QStringLiteral("UN"));
        prod.set_uCom(unidade);
        prod.set_qCom(quantidade);
        prod.set_vUnCom(vProd / quantidade);
        prod.set_vProd(vProd);
        prod.set_uTrib(unidade);
        prod.set_qTrib(quantidade);
        prod.set_vUnTrib(vProd / quantidade);
        TIcms& icms = prod.Imposto().ICMS();
        icms.set_orig(QStringLiteral("0"));
        icms.set_CST(QStringLiteral("00"));
        icms.set_modBC(TModDetBaseCalculoICMS::miValorOperacao);
        icms.set_vBC(vProd);
        icms.set_pICMS(18);
        icms.set_vICMS(Centavos(vProd * 0.18));
        TImposto& imposto = prod.Imposto();
        imposto.Pis().set_CST(QStringLiteral("01"));
        imposto.Pis().set_vBC(vProd);
        imposto.Pis().set_pPIS(1.65);
        imposto.Pis().set_vPIS(Centavos(vProd * 0.0165));
        imposto.Cofins().set_CST(QStringLiteral("01"));
        imposto.Cofins().set_vBC(vProd);
        imposto.Cofins().set_pCOFINS(7.6);
        imposto.Cofins().set_vCOFINS(Centavos(vProd * 0.076));
        vProdTotal += vProd;
        vICMSTotal += Centavos(vProd * 0.18);
        vPISTotal += Centavos(vProd * 0.0165);
        vCOFINSTotal += Centavos(vProd * 0.076);
    }
    TTotalICMS& T = nota.TotalICMS();
    T.set_vBC(Centavos(vProdTotal));
    T.set_vICMS(Centavos(vICMSTotal));
    T.set_vProd(Centavos(vProdTotal));
    T.set_vPIS(Centavos(vPISTotal));
    T.set_vCOFINS(Centavos(vCOFINSTotal));
    T.set_vNF(Centavos(vProdTotal));
    return {true, {}, {}};
}

// The model as layout 3.10 text, or the writer's errors.
bool Escreve(TNotaFiscalEletronica& nota, QString& xml, QString& erro) {
    TNFeSerializer serializer;
    return serializer.NotaToXML(nota, xml, erro);
}

// The position of the first character of the text that windows-1252 lacks, -1 when it has none.
qsizetype ForaDaPagina(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype tamanho =
            texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate() ? 2 : 1;
        QStringEncoder encoder("windows-1252");
        const QByteArray bytes = encoder.encode(QStringView(texto).mid(i, tamanho));
        if (encoder.hasError()) return i;
        i += tamanho - 1;
    }
    return -1;
}

// The document as the windows-1252 bytes it is stored in. The code page lacks most characters: one of them
// would be stored as a control character (0x1A) that no XML reader accepts, and the invoice would fail only
// when it is signed. So the document is refused instead, naming the element that holds the character and the
// item, in the writer's own form.
bool ParaPagina(const QString& xml, QByteArray& bytes, QString& erro) {
    QStringEncoder encoder("windows-1252");
    bytes = encoder.encode(xml);
    if (!encoder.hasError()) return true;
    QXmlStreamReader leitor(xml);
    QStringList caminho;
    QString item;
    while (!leitor.atEnd() && !leitor.hasError()) {
        const QXmlStreamReader::TokenType token = leitor.readNext();
        if (token == QXmlStreamReader::StartElement) {
            caminho << leitor.name().toString();
            if (leitor.name() == u"det") item = leitor.attributes().value(QStringLiteral("nItem")).toString();
        } else if (token == QXmlStreamReader::EndElement) {
            if (leitor.name() == u"det") item.clear();
            if (!caminho.isEmpty()) caminho.removeLast();
        } else if (token == QXmlStreamReader::Characters && !caminho.isEmpty()) {
            const QString texto = leitor.text().toString();
            const qsizetype posicao = ForaDaPagina(texto);
            if (posicao < 0) continue;
            const QString campo = caminho.size() > 1 ? caminho.mid(caminho.size() - 2).join(QLatin1Char('/'))
                                                     : caminho.last();
            erro = QStringLiteral("XML da NF-e não gerado: o elemento %1 contém um caractere que a página de código "
                                  "windows-1252 não tem (%2)")
                       .arg(campo, escrita::CodigoCaractere(texto, posicao));
            if (!item.isEmpty()) erro += QStringLiteral(" no item %1").arg(item);
            erro += QLatin1Char('.');
            return false;
        }
    }
    // Not in an element's text (the writer's attributes are its own): the document is named instead.
    erro = QStringLiteral("XML da NF-e não gerado: o documento contém um caractere que a página de código "
                          "windows-1252 não tem (%1).")
               .arg(escrita::CodigoCaractere(xml, ForaDaPagina(xml)));
    return false;
}

Resultado Gera(dal::TSQLConnection* c, const TNfeParam& p) {
    const Chave k{p.Empresa, p.Revenda, p.NroNota, p.Serie.Texto(), p.TipoTransacao.Texto()};
    const Linha capa(c,
                     QStringLiteral("select CONTADOR, CLIENTE from FAT_MOVIMENTO_CAPA where EMPRESA = :EMPRESA and "
                                    "REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = :NOTA and SERIE_NOTA_FISCAL = :SERIE "
                                    "and TIPO_TRANSACAO = :TIPO order by CONTADOR"),
                     {{"EMPRESA", k.empresa}, {"REVENDA", k.revenda}, {"NOTA", k.nota}, {"SERIE", k.serie},
                      {"TIPO", k.tipo}});
    if (capa.Vazia())
        return Falha("901", QStringLiteral("Nota fiscal [%1] série [%2] não encontrada.").arg(k.nota).arg(k.serie));

    TNotaFiscalEletronica nota;
    QString tipoContingencia;
    Resultado r = MontaNota(c, k, p, capa, nota, tipoContingencia);
    if (!r.ok) return r;
    QString xml, erro;
    QByteArray bytes;
    if (!Escreve(nota, xml, erro) || !ParaPagina(xml, bytes, erro)) return Falha("905", erro);
    const QString chave = nota.ChaveDeAcesso();

    // The contingency twin: same invoice, its own emission type and key, the DPEC registration left to the send.
    nota.Identificacao().set_tpEmis(tipoContingencia == QLatin1String("S") ? TFormaEmissao::feSVCAN
                                                                              : TFormaEmissao::feDPEC);
    nota.set_ChaveDeAcesso(QString());
    nota.set_RegDpec(QStringLiteral("@REG_DPEC@"));
    QString xmlDpec;
    if (!Escreve(nota, xmlDpec, erro)) return Falha("905", erro);
    const QString chaveDpec = nota.ChaveDeAcesso();

    const dal::TNamedValues chaveNota = {{"EMPRESA", k.empresa}, {"REVENDA", k.revenda}, {"NOTA", k.nota},
                                         {"SERIE", k.serie},     {"TIPO", k.tipo},       {"CONTADOR", capa.Valor("CONTADOR")}};
    const QString onde = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = :NOTA "
                                        "and SERIE_NOTA_FISCAL = :SERIE and TIPO_TRANSACAO = :TIPO and CONTADOR = :CONTADOR");
    dal::RunInTransaction(c, [&] {
        dal::TParams valores = dal::NamedParams(chaveNota);
        valores.CreateParam(dal::ftBlob, QStringLiteral("XML"))->SetValue(bytes);
        valores.CreateParam(dal::ftMemo, QStringLiteral("XML_DPEC"))->SetValue(xmlDpec);
        valores.CreateParam(dal::ftString, QStringLiteral("CHAVE"))->SetValue(chave);
        valores.CreateParam(dal::ftString, QStringLiteral("CHAVE_DPEC"))->SetValue(chaveDpec);
        const Linha existe(c, QStringLiteral("select count(*) as N from FAT_MOVIMENTO_NFE") + onde, chaveNota);
        if (existe.Numero("N") == 0)
            c->Execute(QStringLiteral("insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, XML_NFE, XML_NFE_DPEC) values "
                                      "(:EMPRESA, :REVENDA, :NOTA, :SERIE, :TIPO, :CONTADOR, :XML, :XML_DPEC)"),
                       valores);
        else
            c->Execute(QStringLiteral("update FAT_MOVIMENTO_NFE set XML_NFE = :XML, XML_NFE_DPEC = :XML_DPEC") + onde,
                       valores);
        c->Execute(QStringLiteral("update FAT_MOVIMENTO_CAPA set NFE_CHAVE_ACESSO = :CHAVE, DPEC_CHAVE_NFE = "
                                  ":CHAVE_DPEC") + onde,
                   valores);
    });
    return {true, {}, {}};
}

}  // namespace

TZ_EXPORT bool GeraNFeletronica(dal::TSQLConnection* Conexao, QString& Tecnologia, nfe::TNfeParam* Param,
                                QString& Status, QString& Descricao) {
    static_assert(std::is_same_v<decltype(GeraNFeletronica), nfedb::TGeraNFeletronica>);
    Anota(Tecnologia, *Param);
    const QString falha = qEnvironmentVariable("TARNEKZOVNFEDB_FALHA");
    if (falha == QLatin1String("falso")) {
        Status = QStringLiteral("999");
        Descricao = QStringLiteral("Falha simulada do gerador de XML.");
        return false;
    }
    if (falha.startsWith(QLatin1String("excecao")))
        throw rtl::Exception(Ou(falha.section(QLatin1Char(':'), 1), QStringLiteral("Falha simulada do gerador de XML.")));
    const Resultado r = Gera(Conexao, *Param);
    if (!r.ok) {
        Status = r.status;
        Descricao = r.descricao;
    }
    return r.ok;
}

TZ_EXPORT void DiarioTarnekZovNfeDb(QStringList& linhas, bool limpa) {
    linhas = Diario();
    if (limpa) Diario().clear();
}
