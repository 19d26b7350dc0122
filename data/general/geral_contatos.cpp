// Customer contacts of the general server module: opening a contact for a seller (with the questionnaire guard,
// the seller's user and department, the campaign and the defaults of the origin), the after-sales contacts, the
// telephone contact closed when the call becomes a contact of a department, and the small checks around them.
// Every value reaches the database bound; the questionnaire list and telephone texts are read as whole numbers.
#include <array>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/module_libraries.h"
#include "data/general/numeracao.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using consulta::Abre;

namespace {

using TValoresLista = QList<QPair<QString, QVariant>>;

// Where each origin letter keeps its contact defaults: the table and the ending of its four columns.
struct TPadraoOrigem {
    const char* origem;
    const char* tabela;
    const char* sufixo;
};
constexpr std::array<TPadraoOrigem, 6> kPadroesOrigem{{{"P", "PEC_PARAMETRO", ""},
                                                       {"O", "OFI_PARAMETRO", ""},
                                                       {"R", "OFI_PARAMETRO", ""},
                                                       {"V", "VEI_PARAMETRO", ""},
                                                       {"C", "CAC_PARAMETRO", "_CON"},
                                                       {"G", "CAC_PARAMETRO", "_SEG"}}};

// A whole number typed or passed as text; anything else raises rtl::EConvertError naming it.
int Inteiro(const QString& texto) {
    return rtl::StrToInt(rtl::Trim(texto));
}

QVariant Momento(rtl::TDateTime d) {
    return rtl::ToQDateTime(d);
}

// A text column written as quoted text: empty, never null.
QVariant Texto(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

} // namespace

// --- module state ---------------------------------------------------------------------------------------------

void TdmGeralServer::SetaNroCampanha(int NroCampanha, const QString& TipoCampanha) {
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

int TdmGeralServer::BuscaNroCampanha(QString& TipoCampanha) const {
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

void TdmGeralServer::SetaLigacaoTelefonica(int DDD, int Numero) {
    DDDLigacaoTelefonica = DDD;
    NroLigacaoTelefonica = Numero;
}

// --- opening a contact ----------------------------------------------------------------------------------------

int TdmGeralServer::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                                         TDBXCallback* cbPfMensagem, QString Descricao, QString Origem,
                                         int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                                         int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato,
                                         int pOrigemTrafego, int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                                         const QString& pDataInicialContato) {
    // An empty text uses the processing date; any other text must parse as a date, and a
    // campaign's start date may still replace it below.
    rtl::TDateTime dataContato =
        pDataInicialContato.isEmpty() ? Aplicacao->DataProcessamento() : rtl::StrToDate(pDataInicialContato);
    // Its time of day is joined to the contact date at DTA_CONTATO, and it is the end of the
    // questionnaire window.
    const rtl::TDateTime agora = Aplicacao->DataHora(false, true);

    // A customer who answered one of the listed questionnaires within the period gets no contact.
    if (pPeriodoRespostaQues > 0) {
        // The period is subtracted from a TDateTime, so it counts in days: a period of 30 sets
        // INICIO to 30 days before now.
        TValoresLista valores{{QStringLiteral("CLIENTE"), Cliente},
                              {QStringLiteral("INICIO"), Momento(agora - pPeriodoRespostaQues)},
                              {QStringLiteral("FIM"), Momento(agora)}};
        QStringList marcas;
        // Each non-blank entry of the comma list becomes its own bound parameter: "7, 12" binds Q0
        // = 7 and Q1 = 12 and gives "in (:Q0, :Q1)". Blank entries are skipped, and a non-numeric
        // entry raises EConvertError.
        for (const QString& item : pQuestionarioResp.split(QLatin1Char(','))) {
            if (rtl::Trim(item).isEmpty()) continue;
            const QString nome = QStringLiteral("Q%1").arg(marcas.size());
            valores.append({nome, Inteiro(item)});
            marcas << QLatin1Char(':') + nome;
        }
        // A list with only blanks (or empty) runs no query, so the guard is passed.
        if (!marcas.isEmpty()) {
            const auto resposta = consulta::AbreLista(
                *this,
                QStringLiteral("select CLIENTE from CAC_RESPOSTA where CLIENTE = :CLIENTE and QUESTIONARIO in (%1)"
                               " and DTA_RESPOSTA between :INICIO and :FIM and MOTIVO is null")
                    .arg(marcas.join(QStringLiteral(", "))),
                valores);
            // A silent abort: the caller gets no number and no message, and nothing has been
            // written yet.
            if (!resposta->Eof()) throw rtl::EAbort();
        }
    }

    // The user the contact goes to and the department of that user's seller.
    int usuario = 0, departamento = 0;
    // With a revision/service type the seller is looked up in the session's company and dealer,
    // and the department is then searched by that seller's user in the given company and dealer.
    if (pTipoRevisaoServico != 0) {
        const auto vendedor =
            Abre(*this,
                 QStringLiteral("select USUARIO from FAT_VENDEDOR where EMPRESA = :EMPRESA"
                                " and REVENDA = :REVENDA and VENDEDOR = :VENDEDOR"),
                 {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}, {"VENDEDOR", Vendedor}});
        if (!vendedor->Eof()) {
            dal::TField* f = vendedor->FieldByName(QStringLiteral("USUARIO"));
            // A seller row whose user is null gives -1, which like 0 (no row) skips the department
            // lookup and falls into the error below.
            usuario = f->IsNull() ? -1 : f->AsInteger();
        }
        if (usuario >= 1) {
            const auto depto = Abre(*this,
                                    QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA"
                                                   " and REVENDA = :REVENDA and USUARIO = :USUARIO"),
                                    {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"USUARIO", usuario}});
            if (!depto->Eof()) departamento = depto->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger();
        }
        // Reached also when the user is -1 or 0; the login text is then empty when GER_USUARIO has
        // no row for it.
        if (departamento == 0) {
            const auto login = Abre(*this, QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = :USUARIO"),
                                    {{"USUARIO", usuario}});
            // The cursor is reset before the message goes to the caller's sink, and the abort
            // stops the contact.
            ui::DefaultCursor();
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                          QStringLiteral("O vendedor vinculado ao usuário ") +
                              (login->Eof() ? QString() : login->FieldByName(QStringLiteral("LOGIN"))->AsString()) +
                              QStringLiteral(" não está cadastrado na revenda %1.%2!\r").arg(Empresa).arg(Revenda) +
                              QStringLiteral("Inclua o cadastro de um vendedor para este usuário para continuar o "
                                             "encaminhamento."));
            throw rtl::EAbort();
        }
    } else {
        // Without a revision type the user and department come from the same seller row in the
        // given company and dealer. A missing row leaves both 0 and raises no error.
        const auto vendedor =
            Abre(*this,
                 QStringLiteral("select USUARIO, DEPARTAMENTO from FAT_VENDEDOR where"
                                " EMPRESA = :EMPRESA and REVENDA = :REVENDA and VENDEDOR = :VENDEDOR"),
                 {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"VENDEDOR", Vendedor}});
        if (!vendedor->Eof()) {
            usuario = vendedor->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
            departamento = vendedor->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger();
        }
    }

    // The campaign's kind, description and start date replace what was passed (0 is no campaign).
    if (Campanha > 0) {
        // A campaign number with no row keeps the origin, description and date that were passed.
        const auto campanha = Abre(*this,
                                   QStringLiteral("select TIPO, DES_CAMPANHA, DTA_VALIDADE_INI from CAC_CAMPANHA"
                                                  " where EMPRESA = :EMPRESA and CAMPANHA = :CAMPANHA"),
                                   {{"EMPRESA", Empresa}, {"CAMPANHA", Campanha}});
        if (!campanha->Eof()) {
            Origem = campanha->FieldByName(QStringLiteral("TIPO"))->AsString();
            Descricao = campanha->FieldByName(QStringLiteral("DES_CAMPANHA"))->AsString();
            // A campaign without a start date keeps the contact date rather than writing day zero.
            if (dal::TField* inicio = campanha->FieldByName(QStringLiteral("DTA_VALIDADE_INI")); !inicio->IsNull())
                dataContato = inicio->AsDateTime();
        }
    }

    // Values not given (0 for form and traffic origin, -1 for type and subtype) come from the origin's row, read
    // only when one is missing.
    int forma = pFormaContato, trafego = pOrigemTrafego, tipo = pTipoContato, subTipo = pSubTipoContato;
    // When nothing is missing, no origin's table is read.
    const bool faltaValor = forma == 0 || trafego == 0 || tipo == -1 || subTipo == -1;
    // The first row whose letter equals the origin is used and the loop stops. An origin with no
    // row here leaves the missing values as passed (0 or -1).
    for (const TPadraoOrigem& p : kPadroesOrigem) {
        if (!faltaValor || Origem != QLatin1String(p.origem)) continue;
        // The suffix picks the column set: origin "C" reads FORMA_CONTATO_CON and the others from
        // CAC_PARAMETRO, "G" reads the _SEG columns, and the rest read the plain columns of their
        // table.
        const QString s = QLatin1String(p.sufixo);
        const auto padrao =
            Abre(*this,
                 QStringLiteral("select FORMA_CONTATO%1 FORMA, TIPO_CONTATO%1 TIPO, SUB_TIPO_CONTATO%1 SUB_TIPO,"
                                " ORIGEM_TRAFEGO%1 TRAFEGO from %2 where EMPRESA = :EMPRESA and REVENDA = :REVENDA")
                     .arg(s, QLatin1String(p.tabela)),
                 {{"EMPRESA", Empresa}, {"REVENDA", Revenda}});
        // Only the values still missing are taken from the parameter row; values that were passed
        // are kept.
        if (!padrao->Eof()) {
            auto valor = [&](const char* campo) { return padrao->FieldByName(QLatin1String(campo))->AsInteger(); };
            if (forma == 0) forma = valor("FORMA");
            if (trafego == 0) trafego = valor("TRAFEGO");
            if (tipo == -1) tipo = valor("TIPO");
            if (subTipo == -1) subTipo = valor("SUB_TIPO");
        }
        break;
    }
    // The scheduling year and month are kept only for the "O" and "R" origins; any other origin
    // writes 0 for both.
    if (Origem != QLatin1String("O") && Origem != QLatin1String("R")) Ano_Agenda = Mes_Agenda = 0;

    // The same number is written as CONTATO and returned to the caller.
    const int numero = NumeroValido(
        BuscaProximoNumero(Empresa, Revenda, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), cbPfMensagem, 1),
        QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"));

    // The opener and both forwarded users are the seller's user found above. Description and
    // origin go through Texto, so a null text is written as an empty one.
    TValoresLista valores{
        {QStringLiteral("EMPRESA"), Empresa},
        {QStringLiteral("REVENDA"), Revenda},
        {QStringLiteral("CONTATO"), numero},
        {QStringLiteral("DTA_CONTATO"), Momento(rtl::ComposeDateTime(rtl::DateOf(dataContato), rtl::TimeOf(agora)))},
        {QStringLiteral("SITUACAO"), QStringLiteral("A")},
        {QStringLiteral("DES_CONTATO"), Texto(Descricao)},
        {QStringLiteral("ATIVO_PASSIVO"), QStringLiteral("A")},
        {QStringLiteral("DEPARTAMENTO"), departamento},
        {QStringLiteral("TIPO_CONTATO"), tipo},
        {QStringLiteral("SUB_TIPO_CONTATO"), subTipo},
        {QStringLiteral("USUARIO_ABRIU"), usuario},
        {QStringLiteral("USUARIO_ENCAMINHADO_ORIGINAL"), usuario},
        {QStringLiteral("USUARIO_ENCAMINHADO"), usuario},
        {QStringLiteral("CLIENTE"), Cliente},
        {QStringLiteral("FORMA_CONTATO"), forma},
        {QStringLiteral("FORMA_CADASTRO"), QStringLiteral("A")},
        {QStringLiteral("ANO_AGENDAMENTO"), Ano_Agenda},
        {QStringLiteral("MES_AGENDAMENTO"), Mes_Agenda},
        {QStringLiteral("ORIGEM_TRAFEGO"), trafego},
        {QStringLiteral("ORIGEM"), Texto(Origem)}};
    // The optional columns are appended only when given, so a missing one is left out of the
    // insert and not written as 0 or empty.
    if (pTipoRevisaoServico > 0) valores.append({QStringLiteral("TIPO_REVISAO_SERVICO"), pTipoRevisaoServico});
    if (!pChassi.isEmpty()) valores.append({QStringLiteral("CHASSI"), pChassi});
    if (Campanha > 0) valores.append({QStringLiteral("CAMPANHA"), Campanha});

    QStringList colunas, marcas;
    dal::TParams params;
    // Columns, marks and parameters come from one list in one pass, so the n-th column always
    // pairs with the n-th mark and its parameter. The unknown field type is left to be taken from
    // the bound value.
    for (const auto& [coluna, valor] : valores) {
        colunas << coluna;
        marcas << QLatin1Char(':') + coluna;
        params.CreateParam(dal::ftUnknown, coluna)->SetValue(valor);
    }
    Conexao()->Execute(QStringLiteral("insert into CAC_CONTATO (%1) values (%2)")
                           .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                       params);
    return numero;
}

// --- after-sales contacts -------------------------------------------------------------------------------------

void TdmGeralServer::GravaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                          int Contato, int Usuario, const QString& Tipo, const QString& Banco,
                                          const QString& TipoServicoOS, const QString& TipoVeiculo,
                                          const QString& pChassi) {
    // The connection argument is not used: the write goes through the module's own connection and
    // carries the session id.
    Q_UNUSED(Conexao);
    Geral01(this->Conexao())
        .GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS, TipoVeiculo,
                              pChassi, iPvIDSessao);
}

void TdmGeralServer::FechaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                                          const QString& Banco, int TipoPesquisa) {
    // The shared auxiliary dataset is moved to the caller's connection, so every read below and
    // the final update use that connection.
    dal::TSQLDataSet& sds = DataSetAux("sdsAux");
    sds.Close();
    sds.SetSQLConnection(Conexao);
    const TValoresLista chave{{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("REVENDA"), Revenda}};

    consulta::AbreEm(sds,
                     QStringLiteral("select CONTATO_POSVENDA from CAC_CONTATO where EMPRESA = :EMPRESA"
                                    " and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                     chave + TValoresLista{{QStringLiteral("CONTATO"), Contato}});
    // A contact with no row or no linked after-sales contact ends here with nothing changed.
    if (sds.Eof() || sds.Fields()[0]->IsNull()) return;
    const int posVenda = sds.Fields()[0]->AsInteger();

    // A research type narrows the close: an after-sales contact linked to an agenda is closed only
    // when that agenda's research type matches. One with no agenda, and any call with a type of 0
    // or less, closes without this check.
    if (TipoPesquisa > 0) {
        consulta::AbreEm(sds,
                         QStringLiteral("select AGENDA_PESQUISA from CAC_CONTATO where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                         chave + TValoresLista{{QStringLiteral("CONTATO"), posVenda}});
        if (!sds.Eof() && !sds.Fields()[0]->IsNull()) {
            const int agenda = sds.Fields()[0]->AsInteger();
            consulta::AbreEm(sds,
                             QStringLiteral("select TIPO_PESQUISA from CAC_AGENDA_PESQUISA where EMPRESA = :EMPRESA"
                                            " and REVENDA = :REVENDA and AGENDA_PESQUISA = :AGENDA"),
                             chave + TValoresLista{{QStringLiteral("AGENDA"), agenda}});
            // A missing agenda row also stops the close.
            if (sds.Eof() || sds.Fields()[0]->AsInteger() != TipoPesquisa) return;
        }
    }

    // The closing moment is read from the database server, not from the application. It stays 0
    // when GER_DBVERSAO returns no row.
    rtl::TDateTime agora = 0;
    if (Banco != QLatin1String("ORACLE")) {
        consulta::AbreEm(
            sds, QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"), {});
        if (!sds.Eof()) agora = sds.Fields()[0]->AsDateTime();
    } else {
        // The Oracle form returns formatted text parsed back with StrToDateTime, so the day/month
        // pattern must match what StrToDateTime accepts under the current settings.
        consulta::AbreEm(
            sds,
            QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from GER_DBVERSAO where VERSAO > ' '"),
            {});
        if (!sds.Eof()) agora = rtl::StrToDateTime(sds.Fields()[0]->AsString());
    }
    // Closed before the update so the auxiliary dataset is not left open on the caller's
    // connection.
    sds.Close();
    // The moment is put into the SQL text by DataPSql for the given database. The key values stay
    // bound, and the row closed is the after-sales contact, not the one passed in.
    consulta::Executa(Conexao,
                      QStringLiteral("update CAC_CONTATO set SITUACAO = 'F', DTA_FECHAMENTO = %1 where"
                                     " EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO")
                          .arg(DataPSql(Banco, agora)),
                      {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"CONTATO", posVenda}});
}

// --- telephone contacts ---------------------------------------------------------------------------------------

void TdmGeralServer::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                            const QString& Origem) {
    // Cleared before any lookup, so it is reset even when no telephone contact is found.
    AtendeLigacao = false;
    TValoresLista valores{{QStringLiteral("EMPRESA"), Empresa},
                          {QStringLiteral("REVENDA"), Revenda},
                          {QStringLiteral("CLIENTE"), Cliente},
                          {QStringLiteral("TELEFONE"), Telefone}};
    // Only telephone-origin contacts of the customer with that number as first telephone are
    // candidates, and the newest number comes first.
    QString sql = QStringLiteral("select CONTATO, FORMA_CONTATO from CAC_CONTATO where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA and CLIENTE = :CLIENTE and TELEFONE_1 = :TELEFONE");
    // A DDD of 0 matches the number under any DDD.
    if (DDD != 0) {
        sql += QStringLiteral(" and DDD_1 = :DDD");
        valores.append({QStringLiteral("DDD"), DDD});
    }
    sql += QStringLiteral(" and ORIGEM = 'T' order by CONTATO desc");
    const auto telefonema = consulta::AbreLista(*this, sql, valores);
    // No telephone contact means nothing is closed and no action is written.
    if (telefonema->Eof()) return;
    const int contato = telefonema->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
    // The form is kept as a raw value, so a null form stays null in the action's FORMA_CONTATO.
    const QVariant forma = telefonema->FieldByName(QStringLiteral("FORMA_CONTATO"))->Value();

    static const QList<QPair<QChar, QString>> kFinais{{QLatin1Char('O'), QStringLiteral(" na oficina.")},
                                                      {QLatin1Char('P'), QStringLiteral(" em peças.")},
                                                      {QLatin1Char('V'), QStringLiteral(" em veículos.")}};
    QString descricao;
    // Only the first letter of the origin counts. "O", "P" and "V" name the new contact and its
    // area, e.g. origin "OFI" with contact 58 gives "Aberto contato nro. 58 na oficina.". Any
    // other letter, or an empty origin, leaves the description empty.
    for (const auto& [letra, fim] : kFinais)
        if (!Origem.isEmpty() && Origem.at(0) == letra)
            descricao = QStringLiteral("Aberto contato nro. %1").arg(Contato) + fim;

    const int usuario = Aplicacao->Usuario();
    const rtl::TDateTime agora = Aplicacao->DataHora(false, true);
    // The contact is closed only together with its action.
    dal::RunInTransaction(Conexao(), [&] {
        // The row closed is the telephone contact found above; the contact passed in only appears
        // in the description.
        consulta::Executa(
            Conexao(),
            QStringLiteral("update CAC_CONTATO set DTA_FECHAMENTO = :AGORA, SITUACAO = 'F' where"
                           " EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
            {{"AGORA", Momento(agora)}, {"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"CONTATO", contato}});
        // Read inside the same transaction so the next action number follows the contact's current
        // highest one.
        const QVariant ultima = consulta::ValorRetornado(
            Conexao(),
            QStringLiteral("select max(PROVIDENCIA) from CAC_PROVIDENCIA where EMPRESA = :EMPRESA"
                           " and REVENDA = :REVENDA and CONTATO = :CONTATO"),
            {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"CONTATO", contato}});
        consulta::Executa(
            Conexao(),
            QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO,"
                           " FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, DES_PROVIDENCIA,"
                           " ATIVO_PASSIVO, USUARIO_ENCAMINHADO) values (:EMPRESA, :REVENDA, :CONTATO, :PROVIDENCIA,"
                           " :USUARIO, :FORMA, 'F', 'R', :DATA, :DESCRICAO, 'P', :USUARIO)"),
            {{"EMPRESA", Empresa},
             {"REVENDA", Revenda},
             {"CONTATO", contato},
             {"PROVIDENCIA", (dal::IsNullValue(ultima) ? 0 : ultima.toInt()) + 1},
             {"USUARIO", usuario},
             {"FORMA", forma},
             {"DATA", Momento(Aplicacao->DataProcessamento())},
             {"DESCRICAO", Texto(descricao)}});
    });
}

// --- checks ---------------------------------------------------------------------------------------------------

bool TdmGeralServer::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo,
                                             QString& contatos, int Cliente) {
    // Open attendances are those of the origin and seller in situation 0 or 1, whose validity
    // ended before the processing date and which have no service order.
    TValoresLista valores{{QStringLiteral("EMPRESA"), Empresa},
                          {QStringLiteral("REVENDA"), Revenda},
                          {QStringLiteral("ORIGEM"), Tipo},
                          {QStringLiteral("VENDEDOR"), Vendedor},
                          {QStringLiteral("DATA"), Momento(Aplicacao->DataProcessamento())}};
    QString sql = QStringLiteral("select OA.CONTATO from OFI_ATENDIMENTO OA where OA.EMPRESA = :EMPRESA"
                                 " and OA.REVENDA = :REVENDA and OA.ORIGEM = :ORIGEM and OA.SITUACAO in (0, 1)"
                                 " and OA.VENDEDOR = :VENDEDOR");
    // A customer of 0 or less searches every customer; otherwise only attendances billed to that
    // customer.
    if (Cliente > 0) {
        sql += QStringLiteral(" and OA.CLIENTE_EMISSAO_NF = :CLIENTE");
        valores.append({QStringLiteral("CLIENTE"), Cliente});
    }
    sql += QStringLiteral(" and OA.DTA_VALIDADE < :DATA and not exists (select 1 from OFI_ORDEM_SERVICO OS where"
                          " OS.EMPRESA = OA.EMPRESA and OS.REVENDA = OA.REVENDA and OS.CONTATO = OA.CONTATO)"
                          " order by OA.CONTATO");
    const auto ds = consulta::AbreLista(*this, sql, valores);
    bool achou = false;
    // Each contact number is added with a ", " separator to whatever text the caller already
    // passed in. The separators at the ends are left to RemoveVirgulasExtremas.
    for (; !ds->Eof(); ds->Next()) {
        contatos += ds->Fields()[0]->AsString() + QStringLiteral(", ");
        achou = true;
    }
    contatos = RemoveVirgulasExtremas(contatos);
    return achou;
}

// A "S"/"N" setting of the session dealer's CAC_PARAMETRO row (false without a row).
static bool ParametroCAC(TServerModule& modulo, const char* coluna) {
    // The column name is placed into the SQL text, so only fixed column names are passed to it.
    const auto ds = Abre(modulo,
                         QStringLiteral("select %1 from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA")
                             .arg(QLatin1String(coluna)),
                         {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}});
    // Any value other than exactly "S", including a null, reads as false.
    return !ds->Eof() && ds->Fields()[0]->AsString() == QLatin1String("S");
}

bool TdmGeralServer::MostrarCampanhas() {
    return ParametroCAC(*this, "MOSTRAR_CAMPANHAS");
}

bool TdmGeralServer::UtilizaIntegracaoCentralTelefonica() {
    return ParametroCAC(*this, "INTEGRACAO_CENTRAL_TELEFONICA");
}

// --- another customer with the same e-mail or telephone ----------------------------------------------------

static const QString kTitularOutro = QStringLiteral(
    "select NOME from FAT_CLIENTE where (TIPO_DEPENDENTE = 'T' or TIPO_DEPENDENTE is null) and CLIENTE <> :CODCLI");

// Other holder customers (dependent type "T" or none) whose home or work e-mail equals the address
// are searched. The first row's name is returned.
QString TdmGeralServer::Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli) {
    auto procura = [&](const QString& email) {
        const auto ds =
            Abre(*this, kTitularOutro + QStringLiteral(" and (E_MAIL_CASA = :EMAIL or E_MAIL_TRABALHO = :EMAIL)"),
                 {{"CODCLI", CodCli}, {"EMAIL", email}});
        return ds->Eof() ? QString() : ds->FieldByName(QStringLiteral("NOME"))->AsString();
    };
    QString nome;
    // The work address is tried only when the home address is empty or found nobody, and an empty
    // address is never searched.
    if (!email_casa.isEmpty()) nome = procura(email_casa);
    if (nome.isEmpty() && !email_trabalho.isEmpty()) nome = procura(email_trabalho);
    return nome;
}

QString TdmGeralServer::Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                                          const QString& celular, int CodCli) {
    // Both texts are converted to whole numbers before binding, so a non-numeric DDD or number
    // raises EConvertError instead of returning no match.
    auto procura = [&](const QString& colunaDDD, const QString& colunaNumero, const QString& d, const QString& n) {
        const auto ds =
            Abre(*this, kTitularOutro + QStringLiteral(" and %1 = :DDD and %2 = :NUMERO").arg(colunaDDD, colunaNumero),
                 {{"CODCLI", CodCli}, {"DDD", Inteiro(d)}, {"NUMERO", Inteiro(n)}});
        return ds->Eof() ? QString() : ds->FieldByName(QStringLiteral("NOME"))->AsString();
    };
    QString nome;
    // A pair is searched only when both of its texts are given. The mobile pair is tried only when
    // the landline pair found nobody, and an empty result means no other customer matched.
    if (!ddd.isEmpty() && !telefone.isEmpty())
        nome = procura(QStringLiteral("DDD_TELEFONE"), QStringLiteral("TELEFONE"), ddd, telefone);
    if (nome.isEmpty() && !dddcelular.isEmpty() && !celular.isEmpty())
        nome = procura(QStringLiteral("DDD_CELULAR"), QStringLiteral("CELULAR"), dddcelular, celular);
    return nome;
}

QString TdmGeralServer::BuscaNomeCliente(int Cliente) {
    const auto ds =
        Abre(*this, QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = :CLIENTE"), {{"CLIENTE", Cliente}});
    // An unknown customer gives an empty name.
    return ds->Eof() ? QString() : ds->FieldByName(QStringLiteral("NOME"))->AsString();
}
