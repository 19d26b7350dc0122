// The general server module's numbering of invoice forms, the database date, the invoice form and series
// of the session's dealer, and the check for a supplier's invoice typed twice.
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using consulta::Abre;

namespace {

QString Banco() {
    return Aplicacao ? Aplicacao->BancoDados().trimmed().toUpper() : QString();
}

// A typed number that the statement compares with an integer column.
qint64 NumeroDigitado(const QString& texto, const char* oQue) {
    qint64 numero = 0;
    bool ok = false;
    const QString limpo = texto.trimmed();
    if (!limpo.isEmpty() && limpo.at(0).isDigit()) numero = limpo.toLongLong(&ok);
    if (!ok) throw rtl::EConvertError(QStringLiteral("%1 inválido: [%2]").arg(QString::fromUtf8(oQue), texto));
    return numero;
}

// Moves the numerator on by one and gives back its new value in the same statement (null when the numerator
// has no row yet). On Oracle the UPDATE locks the row until the transaction ends, so the read that follows it
// sees the value this caller wrote.
QVariant IncrementaNumerador(dal::TSQLConnection* conexao, int empresa, int revenda, const QString& numerador,
                             const QString& tabela) {
    const consulta::TValores chave{
        {"EMPRESA", empresa}, {"REVENDA", revenda}, {"NUMERADOR", numerador}, {"TABELA", tabela}};
    const QString onde = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERADOR = :NUMERADOR"
                                        " and TABELA = :TABELA");
    const QString soma = QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = coalesce(PROXIMO_NUMERO, 1) + 1");
    const QString banco = Banco();
    if (banco == QLatin1String("ORACLE")) {
        if (consulta::Executa(conexao, soma + onde, chave) == 0) return {};
        return consulta::ValorRetornado(conexao, QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR") + onde,
                                        chave);
    }
    if (banco == QLatin1String("SQLSERVER"))
        return consulta::ValorRetornado(conexao, soma + QStringLiteral(" output inserted.PROXIMO_NUMERO") + onde,
                                        chave);
    if (banco == QLatin1String("DB2"))
        return consulta::ValorRetornado(
            conexao, QStringLiteral("select PROXIMO_NUMERO from final table (") + soma + onde + QLatin1Char(')'),
            chave);
    return consulta::ValorRetornado(conexao, soma + onde + QStringLiteral(" returning PROXIMO_NUMERO"), chave);
}

} // namespace

// --- database date --------------------------------------------------------------------------------------------

QString TdmGeralServer::DataBD() {
    rtl::TDateTime data = 0;
    if (Banco() == QLatin1String("ORACLE")) {
        const auto ds = Abre(*this, QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"));
        data = rtl::StrToDate(ds->Fields()[0]->AsString());
    } else {
        const auto ds = Abre(*this, QStringLiteral("SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO"
                                                   " where VERSAO is not null"));
        data = rtl::Int(ds->Fields()[0]->AsDateTime());
    }
    return rtl::DateToStr(data);
}

// --- invoice numbers ------------------------------------------------------------------------------------------

int TdmGeralServer::BuscaNumeroNF(int PCodFormulario, const QString& PScan) {
    const QString numerador =
        (PScan == QLatin1String("S") ? QStringLiteral("NUMERO_NOTA_SCAN_") : QStringLiteral("NUMERO_NOTA_")) +
        QString::number(PCodFormulario);
    const QString tabela = QStringLiteral("FAT_MOVIMENTO_CAPA");
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    dal::TSQLConnection* conexao = Conexao();
    // The increment locks the row until the transaction ends, so two callers never get the same number.
    auto toma = [&]() -> int {
        QVariant proximo = IncrementaNumerador(conexao, empresa, revenda, numerador, tabela);
        if (!dal::IsNullValue(proximo)) return int(dal::ValueToInt64(proximo) - 1);
        try {
            consulta::Executa(
                conexao,
                QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA,"
                               " PROXIMO_NUMERO) values (:EMPRESA, :REVENDA, :NUMERADOR, :TABELA, 2)"),
                {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"NUMERADOR", numerador}, {"TABELA", tabela}});
            return 1;
        } catch (const rtl::EDatabaseError&) {
            // Another caller created the numerator meanwhile: its row is incremented instead, when this
            // transaction sees it.
            proximo = IncrementaNumerador(conexao, empresa, revenda, numerador, tabela);
            if (dal::IsNullValue(proximo)) throw;
            return int(dal::ValueToInt64(proximo) - 1);
        }
    };
    // In a transaction of its own a conflict with another caller (a key taken at first use, a row updated
    // meanwhile) is retried in a new transaction, which sees what the other caller committed; in the caller's
    // transaction it reaches the caller, who owns the transaction. Under steady contention a caller can lose
    // several times in a row to one that keeps taking numbers, hence the generous bound.
    constexpr int kTentativas = 100;
    if (conexao->InTransaction()) return toma();
    return dal::RetryOnConflict([&] { return dal::RunInTransaction(conexao, toma); }, kTentativas);
}

// --- invoice form and series ----------------------------------------------------------------------------------

QString TdmGeralServer::BuscaSerieNota(int CodFormulario, TDBXCallback* cbPfMensagem) {
    const int empresa = Aplicacao->Empresa();
    const auto ds = Abre(*this,
                         QStringLiteral("select SERIE from GER_FORMULARIO_CAPA where EMPRESA = :EMPRESA"
                                        " and FORMULARIO = :FORMULARIO"),
                         {{"EMPRESA", empresa}, {"FORMULARIO", CodFormulario}});
    if (!ds->Eof()) return ds->FieldByName(QStringLiteral("SERIE"))->AsString();
    EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                  QStringLiteral("[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n código do formulário [%1],"
                                 " Empresa [%2], Revenda [%3]")
                      .arg(CodFormulario)
                      .arg(empresa)
                      .arg(Aplicacao->Revenda()));
    return QString();
}

int TdmGeralServer::BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem,
                                         TDBXCallback* cbPfMensagem) {
    bPbFormularioEhNFe = false;
    sPbSerieNFe.clear();
    sPbSerieNFeContingencia.clear();
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    const auto rev = Abre(*this,
                          QStringLiteral("select MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA,"
                                         " MODELO_NFENTRADA from GER_REVENDA where EMPRESA = :EMPRESA"
                                         " and REVENDA = :REVENDA"),
                          {{"EMPRESA", empresa}, {"REVENDA", revenda}});
    if (rev->Eof()) {
        EnviaMensagem(
            cbPfMensagem, QStringLiteral("mtError"),
            QStringLiteral("[Erro 2050] A Revenda [%1] não possui formulário de nota fiscal cadastrado.").arg(revenda));
        return -1;
    }
    auto modelo = [&](const char* campo) { return rev->FieldByName(QLatin1String(campo))->AsInteger(); };
    int formulario = -1;
    const QChar origem = POrigem.isEmpty() ? QChar() : POrigem.at(0);
    if (PSaidaEntrada == QLatin1String("E") && !rev->FieldByName(QStringLiteral("MODELO_NFENTRADA"))->IsNull())
        formulario = modelo("MODELO_NFENTRADA");
    else if (origem == QLatin1Char('A') || origem == QLatin1Char('P'))
        formulario = modelo("MODELO_NFPECAS");
    else if (QStringLiteral("FLOS").contains(origem) && !origem.isNull())
        formulario = modelo("MODELO_NFOFICINA");
    else if (origem == QLatin1Char('V'))
        formulario = modelo("MODELO_NFVEICULOS");

    const auto form = Abre(*this,
                           QStringLiteral("select NF_E, SERIE, SERIE_CONTINGENCIA from GER_FORMULARIO_CAPA"
                                          " where EMPRESA = :EMPRESA and FORMULARIO = :FORMULARIO"),
                           {{"EMPRESA", empresa}, {"FORMULARIO", formulario}});
    if (!form->Eof()) {
        bPbFormularioEhNFe = form->FieldByName(QStringLiteral("NF_E"))->AsString() == QLatin1String("S");
        sPbSerieNFe = form->FieldByName(QStringLiteral("SERIE"))->AsString();
        sPbSerieNFeContingencia = form->FieldByName(QStringLiteral("SERIE_CONTINGENCIA"))->AsString();
    }
    return formulario;
}

// --- supplier's invoice typed twice ---------------------------------------------------------------------------

bool TdmGeralServer::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada,
                                                           const QString& pSerieNotaDigitada,
                                                           const QString& pClienteNotaDigitada,
                                                           QString& pNroNotaExistente, QString& pSerieExistente,
                                                           QString& pCodFornecNotaExistente) {
    const qint64 cliente = NumeroDigitado(pClienteNotaDigitada, "Código do fornecedor");
    const qint64 nota = NumeroDigitado(pNroNotaDigitada, "Número da nota fiscal");

    // Every registration of the supplier's tax number (CPF of a person, CNPJ of a company).
    const auto tipo =
        Abre(*this, QStringLiteral("select FISJUR from FAT_CLIENTE where CLIENTE = :CLIENTE"), {{"CLIENTE", cliente}});
    const QString fisJur = tipo->Eof() ? QString() : tipo->Fields()[0]->AsString();
    QString tabela, documento;
    if (fisJur == QLatin1String("F")) {
        tabela = QStringLiteral("FAT_PESSOA_FISICA");
        documento = QStringLiteral("CPF");
    } else if (fisJur == QLatin1String("J")) {
        tabela = QStringLiteral("FAT_PESSOA_JURIDICA");
        documento = QStringLiteral("CGC");
    } else {
        return false;
    }
    const auto cadastros = Abre(*this,
                                QStringLiteral("select CLIENTE from %1 where %2 = (select %2 from %1"
                                               " where CLIENTE = :CLIENTE) order by CLIENTE")
                                    .arg(tabela, documento),
                                {{"CLIENTE", cliente}});
    QStringList lista; // integers read from the database, written as digits
    for (; !cadastros->Eof(); cadastros->Next())
        lista << QString::number(cadastros->Fields()[0]->AsLargeInt());
    if (lista.isEmpty()) return false;

    const auto nf = Abre(*this,
                         QStringLiteral("select FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.CLIENTE"
                                        " from FAT_MOVIMENTO_CAPA FMC, FAT_TIPO_TRANSACAO FTT"
                                        " where FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FTT.TIPO = 'E'"
                                        " and FMC.STATUS = 'F' and FMC.NUMERO_NOTA_FISCAL = :NUMERO"
                                        " and FMC.SERIE_NOTA_FISCAL = :SERIE and FMC.CLIENTE in (%1)")
                             .arg(lista.join(QLatin1Char(','))),
                         {{"NUMERO", nota}, {"SERIE", pSerieNotaDigitada}});
    if (nf->Eof()) return false;
    pNroNotaExistente = nf->Fields()[0]->AsString();
    pSerieExistente = nf->Fields()[1]->AsString();
    pCodFornecNotaExistente = nf->Fields()[2]->AsString();
    return true;
}
