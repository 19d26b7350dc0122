// Special customers, the pool mark and the Ford programme on the server side: a customer's special grade by
// the dealer's three criteria on the vehicles the customer owns, the pool mark of a customer, the recent
// vehicle-department contacts recorded as Ford leads and the transfer frequencies of the outside programmes.
#include <QRegularExpression>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

// The brand and model lists of a criterion go into an "in" list as they stand: only numbers or quoted texts
// (a quote inside doubled), separated by commas, may go there.
bool ListaSQLValida(const QString& lista) {
    // Accepts one or more items separated by commas, each a signed integer or a quoted text with
    // inner quotes doubled; for example "12, -3" and "'FORD','D''AGUA'" match, while "1;2" and "12
    // or 1=1" do not. An empty string does not match, so callers treat an empty list apart.
    static const QRegularExpression formato(
        QStringLiteral(R"(^\s*(-?\d+|'(?:[^']|'')*')\s*(,\s*(-?\d+|'(?:[^']|'')*')\s*)*$)"));
    return formato.match(lista).hasMatch();
}

// An empty list means the criterion does not filter on that column and is accepted; a non-empty
// list that fails the format raises an exception naming the parameter and its value.
void ValidaLista(const QString& nome, const QString& lista) {
    if (!lista.isEmpty() && !ListaSQLValida(lista))
        throw rtl::Exception(QStringLiteral("Classificação de clientes especiais: o parâmetro %1 [%2] deve ser uma "
                                            "lista de números ou de textos entre aspas simples, separados por vírgula.")
                                 .arg(nome, lista));
}

// The server module's work data set bound to another connection for the life of the object.
class TNaConexao {
public:
    // The previous connection is kept before anything changes, so the destructor can put it back;
    // a null connection leaves the data set on its current one. The data set is closed both here
    // and in the destructor, so it is never left open across a switch.
    TNaConexao(TSQLDataSet* ds, TSQLConnection* conexao) : ds_(ds), anterior_(ds->SQLConnection()) {
        ds_->Close();
        if (conexao) ds_->SetSQLConnection(conexao);
    }
    ~TNaConexao() {
        ds_->Close();
        ds_->SetSQLConnection(anterior_);
    }
    // Copying is blocked so that only one object restores the connection.
    TNaConexao(const TNaConexao&) = delete;
    TNaConexao& operator=(const TNaConexao&) = delete;

private:
    TSQLDataSet* ds_;
    TSQLConnection* anterior_;
};

// A criterion of the classification, read from CAC_PARAMETRO (columns ending C1, C2, C3).
struct TCriterio {
    // A count, a period in months and a condition code, then the list and flag texts for brand,
    // model, place of purchase, new or used, and revision.
    int NroVeiculos = 0, Aquisicao = 0, Condicao = 0;
    QString Marca, Modelo, Local, NovoUsado, Revisao;
};

} // namespace

// --- special customers -----------------------------------------------------------------------------------------

int TdmFuncoesGeraisServer::ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                              const QString& BancoDados, const QString& DataProcessamento, int Opcao) {
    // The option has no effect on the result.
    Q_UNUSED(Opcao);
    TSQLDataSet* ds = Sds("sdsAuxClassificacao");
    QList<TCriterio> criterios;
    {
        // The scope ends the binding before the credit check, which uses another module's data
        // set.
        TNaConexao naConexao(ds, Conexao);
        Abre(ds, QStringLiteral("select * from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
             {{"EMPRESA", Empresa}, {"REVENDA", Revenda}});
        // Without a parameter row, or when the flag is not "S", the result is 0 and FAT_CLIENTE is
        // not updated; the return also runs the binding's destructor.
        if (ds->Eof() ||
            ds->FieldByName(QStringLiteral("CLASSIFICA_CLIENTE_ESPECIAL"))->AsString() != QLatin1String("S"))
            return 0;
        // The three criteria come from the same row, in columns suffixed 1, 2 and 3.
        for (int n = 1; n <= 3; ++n) {
            // Builds the column name from the prefix and the criterion number, so "NRO_VEICULO_C"
            // with n = 2 reads NRO_VEICULO_C2.
            auto campo = [&](const char* nome) { return ds->FieldByName(QLatin1String(nome) + QString::number(n)); };
            TCriterio c;
            c.NroVeiculos = campo("NRO_VEICULO_C")->AsInteger();
            c.Aquisicao = campo("PERIODO_AQUISICAO_C")->AsInteger();
            c.Condicao = campo("CONDICAO_C")->AsInteger();
            c.Marca = campo("MARCA_C")->AsString();
            c.Modelo = campo("MODELO_C")->AsString();
            c.Local = campo("LOCAL_COMPRA_C")->AsString();
            c.NovoUsado = campo("TIPO_VEICULO_C")->AsString();
            c.Revisao = campo("REVISAO_C")->AsString();
            criterios.append(c);
        }
    }
    // A criterion counts only when it asks for at least one vehicle or sets the revision flag to
    // "S"; any other criterion is neither validated nor tested.
    auto testado = [](const TCriterio& c) { return c.NroVeiculos > 0 || c.Revisao == QLatin1String("S"); };
    // A list that cannot go into the statement ends the classification before anything is asked or written.
    for (int n = 1; n <= 3; ++n) {
        if (!testado(criterios[n - 1])) continue;
        ValidaLista(QStringLiteral("MARCA_C%1").arg(n), criterios[n - 1].Marca);
        ValidaLista(QStringLiteral("MODELO_C%1").arg(n), criterios[n - 1].Modelo);
    }

    // A customer the credit check refuses is left as it is.
    TSQLDataSet* credito = dmGeralServer->FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
    int situacaoCredito = 0;
    {
        TNaConexao naConexao(credito, Conexao);
        situacaoCredito = dmGeralServer->VerificaCreditoClienteA(Empresa, Revenda, 0, 0, 0, Cliente, 1, QString(),
                                                                 DataProcessamento, BancoDados, QString());
    }
    // A positive credit result returns 0 and leaves TIPOCLI and the inclusion date as they were.
    if (situacaoCredito > 0) return 0;

    int grau = 0;
    // The lowest numbered criterion that passes sets the grade and stops the loop; if criterion 1
    // fails and criterion 2 passes, the grade is 2 and criterion 3 is never tested.
    for (int n = 1; n <= 3 && grau == 0; ++n) {
        const TCriterio& c = criterios[n - 1];
        if (testado(c) &&
            TestaParametroClassificacao(Conexao, Empresa, Cliente, c.NroVeiculos, c.Aquisicao, c.Condicao, c.Marca,
                                        c.Modelo, c.Local, c.NovoUsado, BancoDados, DataProcessamento))
            grau = n;
    }
    // This binding lasts to the end of the method, covering the update.
    TNaConexao naConexao(ds, Conexao);
    // A graded customer gets the processing date as inclusion date and its grade number as
    // TIPOCLI; an ungraded one gets null and "N", which clears an earlier grade.
    const QString data =
        grau > 0 ? DataPSql(BancoDados, rtl::StrToDateTime(DataProcessamento)) : QStringLiteral("null");
    ExecutaComValores(ds,
                      QStringLiteral("update FAT_CLIENTE set TIPOCLI = :TIPOCLI, DTA_INCLUSAO_ESPECIAL = ") + data +
                          QStringLiteral(" where CLIENTE = :CLIENTE"),
                      {{"TIPOCLI", grau > 0 ? QString::number(grau) : QStringLiteral("N")}, {"CLIENTE", Cliente}});
    return grau;
}

// Builds extra filters from the criterion, reads the chassis the customer owns, and combines a
// count test with a revision test according to the condition code.
bool TdmFuncoesGeraisServer::TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente,
                                                         int NroVeiculos, int Aquisicao, int Condicao,
                                                         const QString& Marca, const QString& Modelo,
                                                         const QString& Local, const QString& NovoUsado,
                                                         const QString& BancoDados, const QString& DataProcessamento) {
    // Lists are checked here as well, because they are concatenated into the statement below.
    ValidaLista(QStringLiteral("Marca"), Marca);
    ValidaLista(QStringLiteral("Modelo"), Modelo);
    QString filtros;
    if (!Marca.isEmpty()) filtros += QStringLiteral(" and FA.MARCA in (") + Marca + QLatin1Char(')');
    if (!Modelo.isEmpty()) filtros += QStringLiteral(" and MO.MODELO in (") + Modelo + QLatin1Char(')');
    // The place of purchase becomes a company and dealer condition on FS; when that condition
    // comes back empty, no filter is added.
    if (!Local.isEmpty()) {
        const QString locais = SQLEmpresaRevenda(Local, QStringLiteral("FS.EMPRESA"), QStringLiteral("FS.REVENDA"), 0,
                                                 QStringLiteral(","));
        if (!locais.isEmpty()) filtros += QStringLiteral(" and (") + locais + QLatin1Char(')');
    }
    // Only the first letter matters: "N" keeps new vehicles, "U" used ones, and any other text,
    // empty included, keeps both.
    if (NovoUsado.startsWith(QLatin1Char('N')))
        filtros += QStringLiteral(" and VE.NOVO_USADO = 'N'");
    else if (NovoUsado.startsWith(QLatin1Char('U')))
        filtros += QStringLiteral(" and VE.NOVO_USADO = 'U'");
    // A period of Q months keeps sales on or after the date Q months before the processing date,
    // with the time dropped; with Q = 12 and processing on 15 March, sales from 15 March of the
    // previous year count.
    if (Aquisicao > 0)
        filtros += QStringLiteral(" and FS.DTA_VENDA >= ") +
                   DataPSql(BancoDados, rtl::DateOf(SomaMes(rtl::StrToDateTime(DataProcessamento), -Aquisicao)));

    TSQLDataSet* ds = Sds("sdsAuxClassificacao");
    QStringList chassis;
    {
        TNaConexao naConexao(ds, Conexao);
        // Each chassis appears once, and only where the customer is the current owner; the
        // VEI_VEICULO join keeps the row with that chassis's latest sale date.
        Abre(ds,
             QStringLiteral("select distinct FP.CHASSI from OFI_FICHA_PROPRIETARIO FP "
                            "inner join OFI_FICHA_SEGUIMENTO FS on (FS.CHASSI = FP.CHASSI) "
                            "inner join VEI_MODELO MO on (MO.EMPRESA = FS.EMPRESA and MO.MODELO = FS.MODELO) "
                            "inner join VEI_FAMILIA FA on (FA.EMPRESA = MO.EMPRESA and FA.FAMILIA = MO.FAMILIA) "
                            "inner join VEI_VEICULO VE on (VE.CHASSI = FP.CHASSI and VE.DTA_VENDA = (select "
                            "max(V2.DTA_VENDA) from VEI_VEICULO V2 where V2.CHASSI = FP.CHASSI)) "
                            "where FP.CLIENTE = :CLIENTE and FP.PROPRIETARIO_ATUAL = 'S'") +
                 filtros,
             {{"CLIENTE", Cliente}});
        // The chassis are gathered first, so the binding ends before the revision lookups run.
        for (; !ds->Eof(); ds->Next())
            chassis << ds->Fields()[0]->AsString();
    }
    // With a required count of 0 this test always passes.
    const bool testeA = chassis.size() >= NroVeiculos;
    // The revision test starts from the count test, so revisions are looked up only when the count
    // passes, and it stops at the first chassis whose done revisions differ from those due; with
    // no chassis it keeps the count test's value.
    bool testeB = testeA;
    for (int i = 0; testeB && i < chassis.size(); ++i) {
        int devidas = 0;
        const int feitas = BuscaNroRevisoes(Conexao, chassis[i], Empresa, DataProcessamento, devidas);
        testeB = feitas == devidas;
    }
    // Condition 1 needs both tests, condition 2 either one, and any other code fails the
    // criterion.
    if (Condicao == 1) return testeA && testeB;
    if (Condicao == 2) return testeA || testeB;
    return false;
}

// --- pool mark -------------------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::AtualizaClienteBolsao(int pCliente, const QString& pValor, TDBXCallback* cbPfMensagem) {
    // An empty value writes nothing and sends no message.
    if (pValor.isEmpty()) return;
    TSQLDataSet* ds = Sds("sdsAuxiliar");
    try {
        // The update runs all-or-nothing under the name CLIENTE_BOLSAO; a std::exception is
        // caught, the data set closed and an error sent to the callback instead of being thrown,
        // while exceptions of other types still propagate.
        RunAllOrNothing(Conexao(), QStringLiteral("CLIENTE_BOLSAO"), [&] {
            ExecutaComValores(ds, QStringLiteral("update FAT_CLIENTE set BOLSAO = :BOLSAO where CLIENTE = :CLIENTE"),
                              {{"BOLSAO", pValor}, {"CLIENTE", pCliente}});
        });
    } catch (const std::exception&) {
        ds->Close();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("[Erro 2479] Erro ao atualizar [%1].")
                          .arg(QStringLiteral("Campo \"Bolsão\" do Cadastro de Clientes")));
    }
}

// --- Ford leads and transfer frequencies ------------------------------------------------------------------------

void TdmFuncoesGeraisServer::PesquisaContatosFordFacil() {
    const int empresa = EmpresaSessao(), revenda = RevendaSessao();
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
    const rtl::TDateTime processamento = Aplicacao ? Aplicacao->DataProcessamento() : rtl::Date();
    // Contacts and providences count from the day before the processing date onward.
    const QString limite = DataPSql(banco, rtl::DateOf(processamento) - 1);
    struct TLead {
        int Empresa, Revenda, Contato, Providencia;
        QVariant Interesse, Proposta, Veiculo;
        QString Tipo;
    };
    QList<TLead> leads;
    // The statement gives each row a type: a proposal maps its situation to AP, NF or CA and
    // otherwise null; with no proposal, an interest or an origin other than "E" gives FL, and the
    // description "RECEBIMENTO VEICULO" gives RB. Only departments identified as "V" in
    // GER_DEPARTAMENTO are read.
    TSQLDataSet* ds = Abre(
        Sds("sdsFordAux"),
        QStringLiteral(
            "select case when VP.PROPOSTA is not null then (case when VP.SITUACAO in ('2', '5') then 'AP' "
            "when VP.SITUACAO in ('7', '9') then 'NF' when VP.SITUACAO = '8' then 'CA' else null end) "
            "when CI.INTERESSE is not null then 'FL' when C.DES_CONTATO = 'RECEBIMENTO VEICULO' then 'RB' "
            "when C.ORIGEM <> 'E' then 'FL' else null end TIPO_REMESSA, "
            "C.EMPRESA, C.REVENDA, C.CONTATO, C.CONTATO_FORD, CI.INTERESSE, VP.PROPOSTA, VP.VEICULO, VP.PEDIDO_FORD, "
            "CP.PROVIDENCIA from CAC_CONTATO C "
            "left join CAC_INTERESSE CI on (CI.EMPRESA = C.EMPRESA and CI.REVENDA = C.REVENDA and CI.CONTATO = "
            "C.CONTATO) "
            "left join VEI_PROPOSTA VP on (VP.EMPRESA = C.EMPRESA and VP.REVENDA = C.REVENDA and VP.CONTATO = "
            "C.CONTATO) "
            "left join CAC_PROVIDENCIA CP on (CP.EMPRESA = C.EMPRESA and CP.REVENDA = C.REVENDA and CP.CONTATO = "
            "C.CONTATO) "
            "where C.EMPRESA = :EMPRESA and C.REVENDA = :REVENDA and (C.DTA_CONTATO >= %1 or CP.DTA_PROVIDENCIA >= "
            "%1) and C.DEPARTAMENTO in (select D.DEPARTAMENTO from GER_DEPARTAMENTO D where D.EMPRESA = C.EMPRESA "
            "and D.REVENDA = C.REVENDA and D.IDENTIFICACAO = 'V') "
            "order by C.CONTATO, CP.PROVIDENCIA")
            .arg(limite),
        {{"EMPRESA", empresa}, {"REVENDA", revenda}});
    for (; !ds->Eof(); ds->Next()) {
        const QString tipo = rtl::Trim(ds->FieldByName(QStringLiteral("TIPO_REMESSA"))->AsString());
        // Rows with no type are dropped, and so are cancelled or invoiced proposals with no Ford
        // order.
        if (tipo.isEmpty()) continue;
        if ((tipo == QLatin1String("CA") || tipo == QLatin1String("NF")) &&
            ds->FieldByName(QStringLiteral("PEDIDO_FORD"))->AsString().isEmpty())
            continue;
        // Reads the raw value, so a null interest, proposal or vehicle stays null in the lead.
        auto valor = [ds](const char* nome) { return ds->FieldByName(QLatin1String(nome))->Value(); };
        leads.append({ds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                      ds->FieldByName(QStringLiteral("REVENDA"))->AsInteger(),
                      ds->FieldByName(QStringLiteral("CONTATO"))->AsInteger(),
                      ds->FieldByName(QStringLiteral("PROVIDENCIA"))->AsInteger(), valor("INTERESSE"),
                      valor("PROPOSTA"), valor("VEICULO"), tipo});
    }
    // The reading data set is closed before any row is written.
    ds->Close();
    // Each lead is stored before the next is looked at, so a contact met twice gets one row.
    for (const TLead& l : leads) {
        // Looks for an existing row by session company, dealer, contact and providence; one that
        // already exists is left unchanged.
        cdsFordFacil->Close();
        cdsFordFacil->Params().ParamByName(QStringLiteral("Empresa"))->SetValue(empresa);
        cdsFordFacil->Params().ParamByName(QStringLiteral("Revenda"))->SetValue(revenda);
        cdsFordFacil->Params().ParamByName(QStringLiteral("Contato"))->SetValue(l.Contato);
        cdsFordFacil->Params().ParamByName(QStringLiteral("Providencia"))->SetValue(l.Providencia);
        cdsFordFacil->Open();
        if (cdsFordFacil->IsEmpty()) {
            cdsFordFacil->Append();
            cdsFordFacil->FieldByName(QStringLiteral("EMPRESA"))->SetValue(l.Empresa);
            cdsFordFacil->FieldByName(QStringLiteral("REVENDA"))->SetValue(l.Revenda);
            cdsFordFacil->FieldByName(QStringLiteral("CONTATO"))->SetValue(l.Contato);
            cdsFordFacil->FieldByName(QStringLiteral("PROVIDENCIA"))->SetValue(l.Providencia);
            cdsFordFacil->FieldByName(QStringLiteral("INTERESSE"))->SetValue(l.Interesse);
            cdsFordFacil->FieldByName(QStringLiteral("PROPOSTA"))->SetValue(l.Proposta);
            cdsFordFacil->FieldByName(QStringLiteral("VEICULO"))->SetValue(l.Veiculo);
            cdsFordFacil->FieldByName(QStringLiteral("TIPO_REMESSA"))->SetValue(l.Tipo);
            // New rows start with situation 0.
            cdsFordFacil->FieldByName(QStringLiteral("SITUACAO"))->SetValue(0);
            cdsFordFacil->Post();
        }
        cdsFordFacil->Close();
    }
}

// Table and column are concatenated into the statement as given; a dealer with no row gives 0.
int TdmFuncoesGeraisServer::ParametroDaRevenda(const QString& tabela, const QString& coluna) {
    TSQLDataSet* ds = Abre(Sds("sdsAuxiliar"),
                           QStringLiteral("select ") + coluna + QStringLiteral(" from ") + tabela +
                               QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                           {{"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}});
    const int valor = ds->Eof() ? 0 : ds->Fields()[0]->AsInteger();
    ds->Close();
    return valor;
}

int TdmFuncoesGeraisServer::BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda) {
    Q_UNUSED(pEmpresa); // the session's dealer is read
    Q_UNUSED(pRevenda);
    return ParametroDaRevenda(QStringLiteral("FOR_PARAMETRO"), QStringLiteral("FREQUENCIA_LEADS"));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda) {
    Q_UNUSED(pEmpresa);
    Q_UNUSED(pRevenda);
    return ParametroDaRevenda(QStringLiteral("FOR_PARAMETRO"), QStringLiteral("FREQUENCIA_AGENDA"));
}

// Type 0 reads the import frequency, any other type the sending frequency.
int TdmFuncoesGeraisServer::BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda) {
    Q_UNUSED(iPfEmpresa);
    Q_UNUSED(iPfRevenda);
    return ParametroDaRevenda(QStringLiteral("CUM_PARAMETRO"),
                              iPfTipo == 0 ? QStringLiteral("FREQUENCIA_IMP") : QStringLiteral("FREQUENCIA_ENV"));
}
