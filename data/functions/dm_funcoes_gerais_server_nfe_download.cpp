// Download of the NF-e documents addressed to the company from the national distribution service: one batch
// after the dealer's last NSU per call, a row per document in FAT_NFE_DOWNLOAD, the XML of each complete
// invoice once in FAT_XMLNFE_RECEBIDO, and the last NSU moved forward, all in one transaction.
#include <QDomDocument>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/functions/dm_funcoes_gerais_server_nfe.h"
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral.h"
#include "data/general/numeracao.h"
#include "nfe/bridge/nfe_distribuicao.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// The row of GER_NUMERADOR that keeps a dealer's last NSU.
const QString kCondicaoNsu = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                            " and NUMERADOR = 'ULTIMO_NSU' and TABELA = 'FAT_NFE_DOWNLOAD'");

// A whole number of a text; 0 when it is not one.
qint64 Numero(const QString& texto) {
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    return ok ? valor : 0;
}

// The text of the first element of that name under the node (any depth); empty when there is none.
QString Elemento(const QDomNode& no, const QString& nome) {
    const QDomNodeList lista =
        no.isDocument() ? no.toDocument().elementsByTagName(nome) : no.toElement().elementsByTagName(nome);
    return lista.isEmpty() ? QString() : lista.item(0).toElement().text();
}

QDomElement PrimeiroElemento(const QDomDocument& documento, const QString& nome) {
    const QDomNodeList lista = documento.elementsByTagName(nome);
    return lista.isEmpty() ? QDomElement() : lista.item(0).toElement();
}

QDomDocument LeDocumento(const QString& xml, const QString& oQue) {
    QDomDocument documento;
    QString erro;
    int linha = 0, coluna = 0;
    if (!documento.setContent(xml, &erro, &linha, &coluna))
        throw rtl::Exception(
            QStringLiteral("%1 não é um XML válido: %2 (linha %3, coluna %4)").arg(oQue, erro).arg(linha).arg(coluna));
    return documento;
}

// The invoice number and series held by an access key (characters 26-34 and 23-25), 0 when not numeric.
qint64 NumeroDaChave(const QString& chave) {
    return Numero(chave.mid(25, 9));
}
qint64 SerieDaChave(const QString& chave) {
    return Numero(chave.mid(22, 3));
}

// The summary's total: "." is its decimal point whatever the settings; 0 when it is not a number.
double ValorResumo(const QString& texto) {
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    return ok ? valor : 0;
}

// The summary's issue time ("2024-03-15T10:20:30-03:00") rebuilt as day/month/year and time and read with the
// fixed pattern "dd/mm/yyyy hh:nn:ss", whatever the program's date format; null when it cannot be read.
QVariant DataResumo(const QString& dhEmi) {
    const QString texto = dhEmi.mid(8, 2) + QLatin1Char('/') + dhEmi.mid(5, 2) + QLatin1Char('/') + dhEmi.mid(0, 4) +
                          QLatin1Char(' ') + dhEmi.mid(11, 8);
    static const rtl::TFormatSettings fixo; // "dd/mm/yyyy", "hh:nn:ss"
    rtl::TDateTime data = 0;
    if (rtl::TryStrToDateTime(texto, data, fixo)) return rtl::ToQDateTime(data);
    return QVariant(QMetaType(QMetaType::QDateTime));
}

// The row's history (the change log of FAT_NFE_DOWNLOAD) tells that its issue time was left empty and what the
// summary carried; written in the batch's transaction, numbered as the change log is.
void RegistraEmissaoIlegivel(dal::TSQLConnection* conexao, int empresa, int revenda, const QString& chave,
                             const QString& dhEmi) {
    if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral não foi criado"));
    const QString tabela = QStringLiteral("GER_LOG_CADASTROS"), campo = QStringLiteral("LOG_CADASTROS");
    const int numero =
        NumeroValido(dmGeral->BuscaProximoNumeroTran(conexao, 1, 1, tabela, campo, 1), tabela, campo);
    consulta::Executa(conexao,
                      QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO,"
                                     " DTA_ALTERACAO, TIPO_ALTERACAO, TABELA) values (:LOG, :EMPRESA, :REVENDA,"
                                     " :USUARIO, :QUANDO, 'I', 'FAT_NFE_DOWNLOAD')"),
                      {{"LOG", numero},
                       {"EMPRESA", empresa},
                       {"REVENDA", revenda},
                       {"USUARIO", Aplicacao ? Aplicacao->Usuario() : 0},
                       {"QUANDO", rtl::ToQDateTime(rtl::Now())}});
    consulta::Executa(conexao,
                      QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR,"
                                     " VALOR_ATUAL, CONTEUDO_CHAVE) values (:LOG, 'DT_EMISSAO', '', :ATUAL, :CHAVE)"),
                      {{"LOG", numero},
                       {"ATUAL", QStringLiteral("vazio: dhEmi ilegível \"%1\"").arg(dhEmi.left(300))},
                       {"CHAVE", QStringLiteral("%1-%2-%3").arg(empresa).arg(revenda).arg(chave)}});
}

// The columns of a document's FAT_NFE_DOWNLOAD row besides the company, dealer and the key's number and series.
struct TLinhaDownload {
    QString chave;
    double valor;
    QVariant emissao; // null when the issue time could not be read
    QString situacao, cnpj, ie, razao;
    qint64 nsu;
    bool baixada;
};

bool Existe(TServerModule& modulo, const QString& sql, consulta::TValores valores) {
    return !consulta::Abre(modulo, sql, valores)->IsEmpty();
}

} // namespace

QString TdmFuncoesGeraisServer::DecodificaDocZip(const QString& texto) {
    return QString::fromUtf8(nfe::DescompactaBase64(texto));
}

bool TdmFuncoesGeraisServer::DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback*, QString& pStatus,
                                             QString& pMotivo) {
    TSQLConnection* conexao = Conexao();
    auto lote = [&]() -> bool {
        std::unique_ptr<nfe::TDistribuicaoDFe> distribuicao;
        try {
            const bool raizPropria = consulta::Abre(*this,
                                                    QStringLiteral("select DOWNLOAD_RAIZ_CNPJ from GER_REVENDA"
                                                                   " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                                    {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}})
                                         ->FieldByName(QStringLiteral("DOWNLOAD_RAIZ_CNPJ"))
                                         ->AsString() == QLatin1String("S");

            // The NSU row stays locked until the batch is stored: a second caller waits, or meets a conflict
            // and starts again after this batch. The lock is taken by writing the row onto itself, which every
            // database kind and driver does alike (the Firebird driver gives no rows for a SELECT ... WITH LOCK).
            const int bloqueadas = consulta::Executa(
                conexao, QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO") + kCondicaoNsu,
                {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}});
            const auto nsu =
                consulta::Abre(*this, QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR") + kCondicaoNsu,
                               {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}});
            qint64 armazenado = 0;
            if (bloqueadas == 0 || nsu->IsEmpty())
                consulta::Executa(conexao,
                                  QStringLiteral("INSERT INTO GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA,"
                                                 " PROXIMO_NUMERO) VALUES (:EMPRESA, :REVENDA, 'ULTIMO_NSU',"
                                                 "'FAT_NFE_DOWNLOAD', 0)"),
                                  {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}});
            else
                armazenado = nsu->Fields()[0]->AsLargeInt();
            const qint64 inicio = pNSU != 0 ? pNSU : armazenado;

            distribuicao = std::make_unique<nfe::TDistribuicaoDFe>();
            funcoesnfe::PreencheConexao(*distribuicao);
            distribuicao->set_ultNSU(static_cast<int>(inicio));
            distribuicao->set_Versao(QStringLiteral("1.00"));
            distribuicao->set_urlDistribuicaoDFe(Aplicacao->WsNfeDistribuicaoDFe());

            const bool resultado = distribuicao->Executa();
            if (resultado && distribuicao->Status() == QLatin1String("138")) {
                const qint64 ultimo = ProcessaDistribuicao(pEmpresa, pRevenda, distribuicao->XmlRetorno(), raizPropria);
                // The stored NSU never moves back (a request from an older pNSU ends below it).
                if (ultimo > armazenado)
                    consulta::Executa(conexao,
                                      QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = :NSU") + kCondicaoNsu,
                                      {{"NSU", ultimo}, {"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}});
            }
            pStatus = distribuicao->Status();
            pMotivo = distribuicao->Motivo();
            return resultado;
        } catch (...) {
            if (distribuicao) {
                pStatus = distribuicao->Status();
                pMotivo = distribuicao->Motivo();
            }
            throw;
        }
    };
    // Inside the caller's transaction the batch is all or nothing within it, and a conflict reaches the caller.
    if (conexao->InTransaction()) return RunAllOrNothing(conexao, QStringLiteral("DISTRIBUICAO_DFE"), lote);
    return RetryOnConflict([&] { return RunInTransaction(conexao, lote); });
}

qint64 TdmFuncoesGeraisServer::ProcessaDistribuicao(int pEmpresa, int pRevenda, const QString& xmlRetorno,
                                                    bool raizPropria) {
    TSQLConnection* conexao = Conexao();
    const QDomDocument resposta = LeDocumento(xmlRetorno, QStringLiteral("A resposta da distribuição de DF-e"));
    const QString raizEmpresa = Aplicacao->CNPJ().left(8);
    // The company's own documents are kept only when the dealer asks for them.
    auto pula = [&](const QString& cnpjEmitente) { return !raizPropria && cnpjEmitente.left(8) == raizEmpresa; };
    auto existeLinha = [&](const QString& chave) {
        return Existe(*this,
                      QStringLiteral("select CHAVE_NFE from FAT_NFE_DOWNLOAD where EMPRESA = :EMPRESA"
                                     " and REVENDA = :REVENDA and CHAVE_NFE = :CHAVE"),
                      {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"CHAVE", chave}});
    };
    // A document's row; a complete invoice marks it downloaded, a summary leaves the mark unset.
    auto insereLinha = [&](const TLinhaDownload& l) {
        consulta::Executa(
            conexao,
            QStringLiteral("insert into FAT_NFE_DOWNLOAD (EMPRESA, REVENDA, CHAVE_NFE, NRO_DOCUMENTO, SERIE_DOCUMENTO,"
                           " VAL_DOCUMENTO, DT_EMISSAO, STATUS_DOCTO, CNPJ_EMITENTE, IE_EMITENTE, RAZAO_SOCIAL, NSU,"
                           " NFE_DOWNLOAD) values (:EMPRESA, :REVENDA, :CHAVE, :NUMERO, :SERIE, :VALOR, :EMISSAO,"
                           " :SITUACAO, :CNPJ, :IE, :RAZAO, :NSU, :BAIXADA)"),
            {{"EMPRESA", pEmpresa},
             {"REVENDA", pRevenda},
             {"CHAVE", l.chave},
             {"NUMERO", NumeroDaChave(l.chave)},
             {"SERIE", SerieDaChave(l.chave)},
             {"VALOR", l.valor},
             {"EMISSAO", l.emissao},
             {"SITUACAO", l.situacao},
             {"CNPJ", l.cnpj},
             {"IE", l.ie},
             {"RAZAO", l.razao},
             {"NSU", l.nsu},
             {"BAIXADA", l.baixada ? QVariant(QStringLiteral("S")) : QVariant(QMetaType(QMetaType::QString))}});
    };
    // A later entry of a key already stored moves its row to that entry's NSU (a complete invoice marks it
    // downloaded too).
    auto atualizaLinha = [&](const QString& chave, qint64 nsu, bool baixada) {
        consulta::Executa(conexao,
                          QStringLiteral("update FAT_NFE_DOWNLOAD set NSU = :NSU") +
                              (baixada ? QStringLiteral(", NFE_DOWNLOAD = 'S'") : QString()) +
                              QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CHAVE_NFE = :CHAVE"),
                          {{"NSU", nsu}, {"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"CHAVE", chave}});
    };

    qint64 corrente = Numero(Elemento(resposta, QStringLiteral("ultNSU")));
    const QDomNodeList entradas = resposta.elementsByTagName(QStringLiteral("docZip"));
    for (int i = 0; i < entradas.size(); ++i) {
        const QDomElement entrada = entradas.item(i).toElement();
        corrente = Numero(entrada.attribute(QStringLiteral("NSU")));
        const QString esquema = entrada.attribute(QStringLiteral("schema"));
        const bool completa = esquema.contains(QLatin1String("procNFe_"));
        if (!completa && !esquema.contains(QLatin1String("resNFe_"))) continue;

        QString xml;
        try {
            xml = DecodificaDocZip(entrada.text());
        } catch (const nfe::EDescompactadoGrande& e) {
            // Refused and told in the NF-e history; the rest of the batch is stored and the NSU moves past it.
            consulta::Executa(
                conexao,
                QStringLiteral("insert into GER_NFE_HISTORICO (CHAVE_ACESSO, DTA_MOVIMENTO, DES_MOVIMENTO, USUARIO,"
                               " DES_OBSERVACAO, TIPO) values (null, :DTA, 'Download de DF-e: documento recusado',"
                               " :USUARIO, :OBSERVACAO, 'D')"),
                {{"DTA", rtl::ToQDateTime(rtl::Now())},
                 {"USUARIO", Aplicacao->Usuario()},
                 {"OBSERVACAO", QStringLiteral("Empresa %1, revenda %2: o documento do NSU %3 (%4) não foi gravado. %5.")
                                    .arg(pEmpresa)
                                    .arg(pRevenda)
                                    .arg(corrente)
                                    .arg(esquema, e.Message)}});
            continue;
        }
        const QDomDocument documento =
            LeDocumento(xml, QStringLiteral("O documento do NSU %1 da distribuição de DF-e").arg(corrente));

        if (completa) {
            const QDomElement emitente = PrimeiroElemento(documento, QStringLiteral("emit"));
            if (pula(Elemento(emitente, QStringLiteral("CNPJ")))) continue;
            nfe::TNotaFiscalEletronica nota;
            QString erro;
            try {
                if (nfe::ConverteXMLNota(xml, nota, erro) && erro.isEmpty())
                    erro = QStringLiteral("a nota não pôde ser lida");
            } catch (const std::exception& e) {
                const auto* r = dynamic_cast<const rtl::Exception*>(&e);
                erro = r ? r->Message : QString::fromUtf8(e.what());
            }
            const QString chave =
                Elemento(PrimeiroElemento(documento, QStringLiteral("infProt")), QStringLiteral("chNFe"));
            if (existeLinha(chave))
                atualizaLinha(chave, corrente, true);
            else
                insereLinha({chave, nota.TotalICMS().vNF(), rtl::ToQDateTime(nota.Identificacao().dhEmi()),
                             QStringLiteral("1"),
                             nota.Emitente().CNPJ(), nota.Emitente().IE(), nota.Emitente().xNome(), corrente, true});
            const bool recebida = Existe(*this,
                                         QStringLiteral("select CHAVE_NFE from FAT_XMLNFE_RECEBIDO"
                                                        " where CHAVE_NFE = :CHAVE"),
                                         {{"CHAVE", chave}});
            if (!recebida && erro.isEmpty()) {
                // Numbered inside the batch's transaction, so a batch that fails takes no number either.
                if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral não foi criado"));
                const int sequencia = NumeroValido(
                    dmGeral->BuscaProximoNumeroTran(conexao, 1, 1, QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                    QStringLiteral("SEQUENCIA"), 1),
                    QStringLiteral("FAT_XMLNFE_RECEBIDO"), QStringLiteral("SEQUENCIA"));
                consulta::Executa(
                    conexao,
                    QStringLiteral("insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR,"
                                   " NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, DTA_EMISSAO, CNPJ_DESTINATARIO, VAL_NOTA,"
                                   " XML_NOTA) values (:SEQUENCIA, :CHAVE, :CNPJ, :NUMERO, :SERIE, :EMISSAO,"
                                   " :DESTINATARIO, :VALOR, :XML)"),
                    {{"SEQUENCIA", sequencia},
                     {"CHAVE", chave},
                     {"CNPJ", nota.Emitente().CNPJ()},
                     {"NUMERO", nota.Identificacao().nNF()},
                     {"SERIE", nota.Identificacao().serie()},
                     {"EMISSAO", rtl::ToQDateTime(nota.Identificacao().dhEmi())},
                     {"DESTINATARIO", Aplicacao->CNPJ()},
                     {"VALOR", nota.TotalICMS().vNF()},
                     {"XML", xml}});
            }
            continue;
        }

        // An invoice summary.
        const QString emitente =
            Elemento(documento, QStringLiteral("CNPJ")) + Elemento(documento, QStringLiteral("CPF"));
        if (pula(emitente)) continue;
        const QString chave = Elemento(documento, QStringLiteral("chNFe"));
        if (existeLinha(chave)) {
            atualizaLinha(chave, corrente, false);
            continue;
        }
        const QString dhEmi = Elemento(documento, QStringLiteral("dhEmi"));
        const QVariant emissao = DataResumo(dhEmi);
        insereLinha({chave, ValorResumo(Elemento(documento, QStringLiteral("vNF"))), emissao,
                     Elemento(documento, QStringLiteral("cSitNFe")), emitente,
                     Elemento(documento, QStringLiteral("IE")), Elemento(documento, QStringLiteral("xNome")), corrente,
                     false});
        if (emissao.isNull()) RegistraEmissaoIlegivel(conexao, pEmpresa, pRevenda, chave, dhEmi);
    }
    return corrente;
}
