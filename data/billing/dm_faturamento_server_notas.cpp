// Invoice checks and look-ups of the billing server module: an NF-e access key against the invoice data, the
// library's word on changing an invoice, where an invoice came from by its key, and a customer's agreements.
#include <QStringList>

#include "data/billing/dm_faturamento_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

QString N(int v) {
    return QString::number(v);
}

// The first row of the statement on the work data set; false when there is none.
bool Abre(TSQLDataSet* ds, const QString& sql) {
    // Closing first lets one work data set serve statement after statement; callers then read
    // fields of the current row.
    ds->Close();
    ds->SetCommandText(sql);
    ds->Open();
    return !ds->Eof();
}

// A part of the key that stands for a number: only digits make one.
bool NumeroDaChave(const QString& parte, int& numero) {
    // QChar::isDigit also accepts digits of other scripts, so the code-point test keeps
    // TryStrToInt to the digits 0-9; for example "001" gives 1.
    if (parte.isEmpty()) return false;
    for (const QChar c : parte)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return rtl::TryStrToInt(parte, numero);
}

} // namespace

// Returns true only when every part of the key matches. A key shorter than 34 characters, or with
// a non-digit series or number part, returns false and leaves pMensagem untouched. Any other
// mismatch returns false and sets pMensagem to the labels of all the parts that differ.
bool TdmFaturamentoServer::ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente,
                                           const QString& pAnoMes, const QString& pModeloNFe,
                                           const QString& pSerieNota, const QString& pNumeroNota, int pCliente,
                                           QString& pMensagem) {
    // All the look-ups below share this one data set in turn, so each result is read before the
    // next statement replaces it.
    TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
    // The typed series and number come first: a text that is not a number stops the check here.
    const int serie = rtl::StrToInt(pSerieNota);
    const int numero = rtl::StrToInt(pNumeroNota);

    // When the state is not found, uf stays empty and the key's two-character UF part always
    // counts as a difference.
    QString uf;
    if (Abre(auxB, QStringLiteral("select COD_UF from GER_ESTADO where UF = ") + rtl::QuotedStr(pUFCliente)))
        uf = auxB->FieldByName(QStringLiteral("COD_UF"))->AsString();
    QString fisJur;
    if (Abre(auxB, QStringLiteral("select FISJUR from FAT_CLIENTE where CLIENTE = ") + N(pCliente)))
        fisJur = auxB->FieldByName(QStringLiteral("FISJUR"))->AsString();
    // Any value but "J", including no customer row at all, takes the individual (CPF) query.
    const bool juridica = fisJur == QLatin1String("J");
    QString documento;
    // Only the first row is read, even if the customer has several distinct documents.
    if (Abre(auxB, juridica ? QStringLiteral("select distinct CGC DOCUMENTO from FAT_PESSOA_JURIDICA where CLIENTE = ") +
                                  N(pCliente)
                            : QStringLiteral("select CPF DOCUMENTO from FAT_PESSOA_FISICA where CLIENTE = ") +
                                  N(pCliente))) {
        documento = auxB->FieldByName(QStringLiteral("DOCUMENTO"))->AsString();
        // Only an empty document on a row that was found becomes fourteen zeros. With no row,
        // documento stays empty and the key's 14-character part always differs.
        if (documento.isEmpty()) documento = QStringLiteral("00000000000000");
    }
    // Closed before the comparisons, so no cursor is left open on any of the return paths below.
    auxB->Close();

    int serieChave = 0, numeroChave = 0;
    // Key positions used: 0-1 UF code, 2-5 year and month, 6-19 document, 20-21 model, 22-24
    // series, 25-33 number. Series and number are compared as integers, so key part "001" matches
    // a typed "1".
    if (pChaveNFe.size() < 34 || !NumeroDaChave(pChaveNFe.mid(22, 3), serieChave) || !NumeroDaChave(pChaveNFe.mid(25, 9), numeroChave))
        return false;
    // Each differing part adds its label and a space, in key order, so the message names every
    // mismatch at once.
    QString diferencas;
    if (pChaveNFe.mid(0, 2) != uf) diferencas += QStringLiteral("Código da UF ");
    if (pChaveNFe.mid(2, 4) != pAnoMes) diferencas += QStringLiteral("Mês e Ano ");
    if (pChaveNFe.mid(6, 14) != documento) diferencas += QStringLiteral("CNPJ/CPF ");
    if (pChaveNFe.mid(20, 2) != pModeloNFe) diferencas += QStringLiteral("Modelo da NF-e ");
    if (serieChave != serie) diferencas += QStringLiteral("Sére da Nota ");
    if (numeroChave != numero) diferencas += QStringLiteral("Número da Nota ");
    if (diferencas.isEmpty()) return true;
    pMensagem = diferencas;
    return false;
}

// Returns what the library's own check returns. The library is first brought up to date with this
// module's application, connection and session. It must be given these before it is asked, because
// the same session id is passed to the check.
int TdmFaturamentoServer::ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal,
                                                     int pContador, const QString& pSerie,
                                                     const QString& pTipoTransacao, TSQLConnection* Conexao,
                                                     QVariant& pMensagem) {
    const TZqFaturamento01 zq = ZqFaturamento01();
    // Bind yields the library's exported function, which is called at once.
    zq.Biblioteca->Bind<zqfaturamento01::AtualizaTAplicacaoFaturamento01Fn>(
        QStringLiteral("DLL_AtualizaTAplicacaoFaturamento01"))(Aplicacao, Conexao, iPvIDSessao);
    return zq.ValidarAlteracaoNotaFiscal(pEmpresa, pRevenda, pNumeroNotaFiscal, pContador, pSerie, pTipoTransacao,
                                         pMensagem, iPvIDSessao);
}

// Fills the outputs from the invoice header found by its access key. The result is true when any
// of the three outputs is non-empty. The outputs are not cleared first, so a key with no header
// row leaves them as the caller passed them, and the result then depends on those values.
bool TdmFaturamentoServer::BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem,
                                                QString& pDepto) {
    try {
        TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
        // If several headers carry the same key, only the first row is used.
        if (Abre(auxB, QStringLiteral("select EMPRESA, REVENDA, DEPARTAMENTO, TIPO_TRANSACAO, ORIGEM from "
                                      "FAT_MOVIMENTO_CAPA where NFE_CHAVE_ACESSO = ") +
                           rtl::QuotedStr(pChaveNFe))) {
            pRevenda = auxB->FieldByName(QStringLiteral("REVENDA"))->AsString();
            pDepto = auxB->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsString();
            const QString tipo = auxB->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString();
            // With no transaction type, pOrigem keeps the value the caller passed.
            if (!tipo.isEmpty()) {
                // A second data set leaves sdsAuxB and its current row untouched.
                TSQLDataSet* aux = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
                // A transaction type with no mapping row sets pOrigem to an empty string.
                pOrigem = Abre(aux, QStringLiteral("select ORIGEM from FAT_REF_TRANSACAO_ORIGEM where EMPRESA = ") +
                                        auxB->FieldByName(QStringLiteral("EMPRESA"))->AsString() +
                                        QStringLiteral(" and REVENDA = ") + pRevenda +
                                        QStringLiteral(" and TIPO_TRANSACAO_ORIGEM = ") + rtl::QuotedStr(tipo))
                              ? aux->FieldByName(QStringLiteral("ORIGEM"))->AsString()
                              : QString();
                aux->Close();
            }
        }
        auxB->Close();
        return !pRevenda.isEmpty() || !pDepto.isEmpty() || !pOrigem.isEmpty();
    } catch (...) {
        return false;
    }
}

// Lists the agreements of the company and resale that are valid on the processing date and are
// either linked to the customer or open to every supplier. The list is built only when pTipo is
// "C"; any other type gives an empty string.
QString TdmFaturamentoServer::BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo) {
    QString convenios;
    if (pTipo != QLatin1String("C")) return convenios;
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
    // The result of Abre is not needed, since the loop handles an empty result. The distinct keeps
    // one row per agreement, even when the outer join finds several linked rows.
    Abre(auxB, QStringLiteral("select distinct FC.CONVENIO, FC.DESCRICAO, FC.TODOS_FORNECEDORES from FAT_CONVENIO FC "
                              "left outer join FAT_CONVENIO_CONVENIADOS FCC on FCC.EMPRESA = FC.EMPRESA and "
                              "FCC.REVENDA = FC.REVENDA and FCC.CONVENIO = FC.CONVENIO where FC.EMPRESA = ") +
                   N(pEmpresa) + QStringLiteral(" and FC.REVENDA = ") + N(pRevenda) +
                   QStringLiteral(" and FC.DTA_VALIDADE >= ") +
                   DataPSql(banco, Aplicacao ? Aplicacao->DataProcessamento() : rtl::TDateTime(0)) +
                   QStringLiteral(" and (FCC.CLIENTE = ") + N(pCliente) +
                   QStringLiteral(" or FC.TODOS_FORNECEDORES = 'S')"));
    // The labels are put together here, ordered as texts.
    QStringList rotulos;
    for (; !auxB->Eof(); auxB->Next())
        rotulos << auxB->FieldByName(QStringLiteral("CONVENIO"))->AsString() + QStringLiteral(" - ") +
                       auxB->FieldByName(QStringLiteral("DESCRICAO"))->AsString() +
                       (auxB->FieldByName(QStringLiteral("TODOS_FORNECEDORES"))->AsString() == QLatin1String("S")
                            ? QStringLiteral(" (Todos Fornecedores) ")
                            : QString());
    // The sort is by text and case-sensitive, so "12 - X" comes before "3 - Y".
    rotulos.sort();
    // Every label, the last one included, ends in ";", for example "12 - X;3 - Y;". No rows give
    // an empty string.
    for (const QString& r : rotulos) convenios += r + QStringLiteral(";");
    auxB->Close();
    return convenios;
}
