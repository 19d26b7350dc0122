// Manufacturer invoice export queues of the billing-parameters server module: an invoice of a Chrysler, Jeep or
// Fiat dealer gets a queue row per kind of item it has (vehicle, parts, services); a sale of a Mitsubishi dealer
// integrated with Sugar gets one row. The programs that send the rows are the manufacturers'.
#include <QStringList>

#include "data/billing/dm_faturamento2_server.h"
#include "data/general/dm_geral.h"
#include "data/general/numeracao.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;

// A manufacturer queue of one row per kind of item: the brands it takes, its table and identifier column.
struct TdmFaturamento2Server::TFilaMontadora {
    QStringList Marcas;
    const char* Tabela;
    const char* Id;
};

namespace {

// The invoice key: company, dealer, number, series, transaction type, counter.
struct TNota {
    int e, r, n;
    QString s, t;
    int c;
};

// The six invoice columns of the alias equal to the invoice.
QString NotaIgual(const QString& a, const TNota& nf) {
    return QStringLiteral(" where ") + a + QStringLiteral(".EMPRESA = ") + QString::number(nf.e) +
           QStringLiteral("   and ") + a + QStringLiteral(".REVENDA = ") + QString::number(nf.r) +
           QStringLiteral("   and ") + a + QStringLiteral(".NUMERO_NOTA_FISCAL = ") + QString::number(nf.n) +
           QStringLiteral("   and ") + a + QStringLiteral(".SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(nf.s) +
           QStringLiteral("   and ") + a + QStringLiteral(".TIPO_TRANSACAO = ") + rtl::QuotedStr(nf.t) +
           QStringLiteral("   and ") + a + QStringLiteral(".CONTADOR = ") + QString::number(nf.c);
}

// The header FMC joined to an item table on the six invoice columns, and to its transaction type FTT.
QString CapaComItem(const QString& tabela, const QString& alias) {
    return QStringLiteral("   from FAT_MOVIMENTO_CAPA FMC ") +
           TdmFaturamento2Server::JuncaoNota(tabela, alias, QStringLiteral("FMC")) +
           QStringLiteral("  inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO");
}

// A sale (subtypes given) or a return.
QString VendaOuDevolucao(const QString& subtiposVenda) {
    return QStringLiteral("   and ((FTT.TIPO = 'S' and FTT.SUBTIPO_TRANSACAO %1)    or (FTT.TIPO = 'E' and "
                          "FTT.SUBTIPO_TRANSACAO = 'D'))")
        .arg(subtiposVenda);
}

} // namespace

bool TdmFaturamento2Server::AbreAux(const QString& sql) {
    sdsAux->Close();
    sdsAux->SetCommandText(sql);
    sdsAux->Open();
    return !sdsAux->Eof();
}

void TdmFaturamento2Server::GravaFila(const TFilaMontadora& fila, int pEmpresa, int pRevenda, int pNroNF,
                                      const QString& pSerieNF, const QString& pTipoTransacao, int pContador) {
    const TNota nf{pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador};
    const bool daMarca =
        AbreAux(QStringLiteral("Select GR.MARCA   from GER_REVENDA GR  where GR.EMPRESA = ") +
                QString::number(pEmpresa) + QStringLiteral("   and GR.REVENDA = ") + QString::number(pRevenda)) &&
        fila.Marcas.contains(sdsAux->FieldByName(QStringLiteral("MARCA"))->AsString());
    sdsAux->Close();
    if (!daMarca) return;

    const QString tabela = QLatin1String(fila.Tabela);
    const QString id = QLatin1String(fila.Id);
    auto insere = [&](const QString& status, const char* tipoNota) {
        sdsAux->Close();
        sdsAux->SetCommandText(
            QStringLiteral("insert into %1  (%2,  EMPRESA,  REVENDA  ,  NUMERO_NOTA_FISCAL,  SERIE_NOTA_FISCAL,  "
                           "TIPO_TRANSACAO,  CONTADOR,  TIPO_NOTA,  STATUS_ENVIO,   STATUS_NOTA) values ((Select "
                           "coalesce(max(%2),0)+1 from %1 ),")
                .arg(tabela, id) +
            QStringList{QString::number(nf.e), QString::number(nf.r), QString::number(nf.n), rtl::QuotedStr(nf.s),
                        rtl::QuotedStr(nf.t), QString::number(nf.c), rtl::QuotedStr(QLatin1String(tipoNota)),
                        rtl::QuotedStr(QStringLiteral("P")),
                        rtl::QuotedStr(status == QLatin1String("F") ? QStringLiteral("E") : status)}
                .join(QLatin1Char(',')) +
            QLatin1Char(')'));
        sdsAux->ExecSQL();
    };
    // One call's rows go in together; the identifier is the table's largest plus one, so another session's
    // insert meanwhile takes the same key, and the call runs again in a new transaction that sees that row.
    auto chamada = [&] {
        if (AbreAux(QStringLiteral("select FMC.STATUS, VV.NOVO_USADO") + CapaComItem("FAT_MOVIMENTO_VEICULO", "FMV") +
                    QStringLiteral("  inner join VEI_VEICULO VV on VV.EMPRESA = FMV.EMPRESA and VV.VEICULO = "
                                   "FMV.VEICULO") +
                    NotaIgual("FMC", nf) + QStringLiteral("   and FMC.STATUS <> 'A'") +
                    VendaOuDevolucao(QStringLiteral("= 'N'")))) {
            // A used vehicle's invoice is not the manufacturer's: nothing of it is queued.
            if (sdsAux->FieldByName(QStringLiteral("NOVO_USADO"))->AsString() == QLatin1String("U")) {
                sdsAux->Close();
                return;
            }
            insere(sdsAux->FieldByName(QStringLiteral("STATUS"))->AsString(), "V");
        }
        const struct {
            const char* Tabela;
            const char* Alias;
            const char* TipoNota;
        } itens[] = {{"FAT_MOVIMENTO_ITEM", "FMI", "P"}, {"FAT_MOVIMENTO_SERVICO", "FMS", "S"}};
        for (const auto& item : itens)
            if (AbreAux(QStringLiteral("select FMC.STATUS") + CapaComItem(item.Tabela, item.Alias) +
                        NotaIgual("FMC", nf) + VendaOuDevolucao(QStringLiteral("in ('N','I')"))))
                insere(sdsAux->FieldByName(QStringLiteral("STATUS"))->AsString(), item.TipoNota);
        sdsAux->Close();
    };
    TSQLConnection* conexao = Conexao();
    try {
        // Inside the caller's transaction a conflict is the caller's to handle.
        if (conexao->InTransaction())
            chamada();
        else
            RetryOnConflict([&] { RunInTransaction(conexao, chamada); });
    } catch (...) {
        sdsAux->Close();
        throw;
    }
}

void TdmFaturamento2Server::GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                            const QString& pTipoTransacao, int pContador) {
    static const TFilaMontadora fila{{QStringLiteral("CHRY"), QStringLiteral("JEEP")}, "CHR_XML", "ID_CHR_XML"};
    GravaFila(fila, pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2Server::GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                        const QString& pTipoTransacao, int pContador) {
    static const TFilaMontadora fila{{QStringLiteral("FIAT")}, "FIA_XML", "ID_FIA_XML"};
    GravaFila(fila, pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2Server::GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                         const QString& pTipoTransacao, int pContador, TDBXCallback*) {
    const TNota nf{pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador};
    const bool integra =
        AbreAux(QStringLiteral("select GR.MARCA, MP.INTEGRA_SUGAR   from GER_REVENDA GR  inner join MIT_PARAMETRO MP "
                               "on GR.EMPRESA = MP.EMPRESA and GR.REVENDA = MP.REVENDA  where GR.EMPRESA = ") +
                QString::number(pEmpresa) + QStringLiteral("   and GR.REVENDA = ") + QString::number(pRevenda)) &&
        sdsAux->FieldByName(QStringLiteral("MARCA"))->AsString() == QLatin1String("MITS") &&
        sdsAux->FieldByName(QStringLiteral("INTEGRA_SUGAR"))->AsString() == QLatin1String("S");
    // Only sales that are not open.
    if (!integra || !AbreAux(QStringLiteral("select FMC.STATUS   from FAT_MOVIMENTO_CAPA FMC  inner join "
                                            "FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO") +
                             NotaIgual("FMC", nf) +
                             QStringLiteral("   and FMC.STATUS <> 'A'   and FTT.SUBTIPO_TRANSACAO = 'N'   and "
                                            "FTT.TIPO = 'S'"))) {
        sdsAux->Close();
        return;
    }
    const QString tipo = sdsAux->FieldByName(QStringLiteral("STATUS"))->AsString() == QLatin1String("C")
                             ? QStringLiteral("C")
                             : QStringLiteral("N");
    // A used vehicle's invoice is not queued; an invoice without a vehicle line is.
    const bool usado =
        AbreAux(QStringLiteral("select VV.NOVO_USADO   from FAT_MOVIMENTO_VEICULO FMV  inner join VEI_VEICULO VV on "
                               "VV.EMPRESA = FMV.EMPRESA and VV.VEICULO = FMV.VEICULO") +
                NotaIgual("FMV", nf)) &&
        sdsAux->FieldByName(QStringLiteral("NOVO_USADO"))->AsString() == QLatin1String("U");
    sdsAux->Close();
    if (usado) return;

    if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    // The numbering tells its own failure and answers a negative number: no row is written with it.
    const int idNF = NumeroValido(dmGeral->BuscaProximoNumero(1, 1, QStringLiteral("ITC_NF"), QStringLiteral("ID_NF"), 1),
                                  QStringLiteral("ITC_NF"), QStringLiteral("ID_NF"));
    sdsAux->SetCommandText(
        QStringLiteral(" Insert Into ITC_NF (ID_NF, NRO_NF, SERIE_NF, COD_EMPRESA,                       COD_REVENDA, "
                       "TIPO_TRANSACAO, CONTADOR,                      STATUS, TIPO, MODULO, DESCRICAO) values (") +
        QStringList{QString::number(idNF), QString::number(nf.n), rtl::QuotedStr(nf.s), QString::number(nf.e),
                    QString::number(nf.r), rtl::QuotedStr(nf.t), QString::number(nf.c),
                    rtl::QuotedStr(QStringLiteral("P")), rtl::QuotedStr(tipo),
                    rtl::QuotedStr(QStringLiteral("ZqISugarMitsubishi.dll")),
                    rtl::QuotedStr(QStringLiteral("Exportação de Notas Fiscais - Sugar Mitsubishi"))}
            .join(QStringLiteral(", ")) +
        QLatin1Char(')'));
    sdsAux->ExecSQL();
    sdsAux->Close();
}
