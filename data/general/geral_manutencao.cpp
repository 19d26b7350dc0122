// The maintained general tables of the general client module: which data sets write the change log (table and
// key declared the way the general functions' change-log step reads them), the delete snapshot, the rules of
// dealers, menus and numbering, the values new records start with, the key fill-in from parameters and the
// telephone write-back of a called customer.
#include "connection/dm_conexao.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral.h"
#include "platform/data/catalog.h"
#include "platform/data/sql_dataset.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// The change-logged data sets: the table passed to the log and the key fields, joined by "-" in this order.
struct TTabelaLog {
    const char* DataSet;
    const char* Tabela;
    const char* Chave; // fields separated by ";"
};
constexpr TTabelaLog kTabelasLog[] = {
    {"cdsEmpresa", "GER_EMPRESA", "EMPRESA"},
    {"cdsRevenda", "GER_REVENDA", "EMPRESA;REVENDA"},
    {"cdsRevendaAtual", "GER_REVENDA", "EMPRESA;REVENDA"},
    {"cdsDepartamento", "GER_DEPARTAMENTO", "EMPRESA;REVENDA;DEPARTAMENTO"},
    {"cdsEstado", "GER_ESTADO", "UF"},
    {"cdsMarca", "GER_MARCA", "MARCA"},
    {"cdsTipoVia", "GER_TIPOVIA", "TIPOVIA"},
    {"cdsImpressora", "GER_IMPRESSORA", "EMPRESA;REVENDA;IMPRESSORA"},
    {"cdsObservacaoPadrao", "GER_OBSERVACAO_PADRAO", "EMPRESA;REVENDA;OBSERVACAO_PADRAO"},
    {"cdsCodigoTributacao", "GER_CODIGO_TRIBUTACAO", "EMPRESA;CODIGO_TRIBUTACAO"},
    {"cdsDocumento", "GER_DOCUMENTO", "EMPRESA;DOCUMENTO"},
    {"cdsMenu", "GER_MENU", "MENU"},
    {"cdsMntNumerador", "GER_NUMERADOR", "EMPRESA;REVENDA;NUMERADOR;TABELA"},
    {"cdsICMSSimplesNac", "FAT_ICMS_SIMPLES_NACIONAL", "EMPRESA;REVENDA;ANO;MES"},
};

const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");

void Aviso(const QString& texto) {
    ui::Dialogs().messageDlg(texto, ui::MsgType::Warning, ui::mbOK);
}

QString Inteiro(const TField* campo) {
    return rtl::IntToStr(campo->AsInteger());
}

bool Vazio(const TField* campo) {
    return campo->IsNull() || campo->AsString().isEmpty();
}

// Each key field that is empty takes the data set's parameter of the given name, when it has one.
void PreencheChaveDosParametros(TDataSet* DataSet, std::initializer_list<std::pair<const char*, const char*>> pares) {
    auto* cds = qobject_cast<TClientDataSet*>(DataSet);
    if (!cds) return;
    for (const auto& [campo, parametro] : pares) {
        TField* f = cds->FindField(QLatin1String(campo));
        TParam* p = cds->Params().FindParam(QLatin1String(parametro));
        if (f && p && Vazio(f)) f->SetValue(p->Value());
    }
}

// The tax number check; a number with other characters than digits is not valid either.
bool CNPJValido(const QString& cnpj) {
    try {
        return ValidaCNPJ(rtl::Trim(cnpj));
    } catch (const rtl::EConvertError&) {
        return false;
    }
}

} // namespace

// --- set-up -----------------------------------------------------------------------------------------------

void TdmGeral::InstalaManutencao() {
    for (const TTabelaLog& t : kTabelasLog) {
        auto* ds = FindComponentAs<TClientDataSet>(QLatin1String(t.DataSet));
        DeclaraTabelaLog(ds, QLatin1String(t.Tabela), QLatin1String(t.Chave));
        ds->BeforeDelete = [this](TDataSet* d) { LogBeforeDelete(d); };
    }
    cdsEmpresa->BeforePost = [this](TDataSet* d) { cdsEmpresaBeforePost(d); };
    cdsRevenda->AfterInsert = [this](TDataSet* d) { cdsRevendaAfterInsert(d); };
    cdsRevenda->BeforePost = [this](TDataSet* d) { cdsRevendaBeforePost(d); };
    cdsRevenda->AfterPost = [this](TDataSet* d) { cdsRevendaAfterPost(d); };
    cdsMenu->BeforeDelete = [this](TDataSet* d) { cdsMenuBeforeDelete(d); };
    cdsMenu->BeforePost = [this](TDataSet* d) { cdsMenuBeforePost(d); };
    cdsMntNumerador->BeforePost = [this](TDataSet* d) { cdsMntNumeradorBeforePost(d); };
    cdsCodigoTributacao->OnReconcileError = [](TClientDataSet* d, const EReconcileError& e, TUpdateKind k,
                                               TReconcileAction& a) { cdsCodigoTributacaoReconcileError(d, e, k, a); };
    for (TClientDataSet* ds : {cdsMotivo, cdsMotivo1})
        ds->AfterInsert = cdsMotivoAfterInsert;
    cdsServidorNFe->AfterInsert = cdsServidorNFeAfterInsert;
    cdsDocumento->AfterInsert = cdsDocumentoAfterInsert;
    cdsDepartamento->AfterInsert = [this](TDataSet* d) { cdsDepartamentoAfterInsert(d); };
    for (TClientDataSet* ds : {cdsCadDepartamento, cdsConDepartamento})
        ds->AfterInsert = [this](TDataSet* d) { cdsCadDepartamentoAfterInsert(d); };
    cdsCadDepartamento->BeforePost = cdsCadDepartamentoBeforePost;
    for (TClientDataSet* ds : {cdsAprovacao, cdsAprovacoes, cdsConAprovacao})
        ds->BeforePost = cdsAprovacaoBeforePost;
    cdsMntAprovacao->BeforePost = cdsMntAprovacaoBeforePost;
    cdsRomaneioUsuario->BeforePost = cdsRomaneioUsuarioBeforePost;
    cdsRealizaChamada->AfterPost = [this](TDataSet* d) { cdsRealizaChamadaAfterPost(d); };
}

void TdmGeral::ConsultaAux(const QString& sql) {
    cdsAux->Close();
    cdsAux->CommandText = sql;
    cdsAux->Open();
}

int TdmGeral::ContaAux(const QString& sql) {
    ConsultaAux(sql);
    return cdsAux->IsEmpty() ? 0 : cdsAux->Fields()[0]->AsInteger();
}

// --- change-log pattern -----------------------------------------------------------------------------------

// A copy of the whole data of the data set, on the record being deleted; the change log reads it after the
// delete. Only the newest snapshot is kept.
void TdmGeral::LogBeforeDelete(TDataSet* DataSet) {
    auto* foto = CopiaParaExclusao(this, static_cast<TClientDataSet*>(DataSet));
    delete cdsLcDelete;
    cdsLcDelete = foto;
    StandardBeforeDelete(DataSet);
}

// The company's change log is written only when the company has dealers.
void TdmGeral::cdsEmpresaBeforePost(TDataSet* DataSet) {
    if (!cdsRevenda->Active()) cdsRevenda->Open();
    if (cdsRevenda->RecordCount() > 0) StandardBeforePost(DataSet);
}

void TdmGeral::cdsCodigoTributacaoReconcileError(TClientDataSet* DataSet, const EReconcileError& E,
                                                 TUpdateKind UpdateKind, TReconcileAction& Action) {
    if (E.Message.toUpper().contains(QLatin1String("CHECK"))) {
        ui::Dialogs().messageDlg(QStringLiteral("Execute o scrip complementar da versão 2.07."), ui::MsgType::Error,
                                 ui::mbOK);
        return;
    }
    StandardReconcileError(DataSet, E, UpdateKind, Action);
}

// --- dealers ----------------------------------------------------------------------------------------------

// A new dealer starts with the company root of dealer 1's tax number and the usual first values.
void TdmGeral::cdsRevendaAfterInsert(TDataSet* DataSet) {
    const QString empresa = Inteiro(cdsEmpresa->FieldByName(QStringLiteral("EMPRESA")));
    ConsultaAux(QStringLiteral("select CNPJ from GER_REVENDA  where EMPRESA = ") + empresa +
                QStringLiteral(" and   REVENDA = 1"));
    const QString raiz = cdsAux->IsEmpty()
                             ? QString()
                             : Aplicacao->BuscaCnpjBase(cdsAux->FieldByName(QStringLiteral("CNPJ"))->AsString());
    auto campo = [DataSet](const char* nome) { return DataSet->FieldByName(QLatin1String(nome)); };
    campo("EMPRESA")->SetValue(cdsEmpresa->FieldByName(QStringLiteral("EMPRESA"))->Value());
    campo("DTA_PROCESSAMENTO")->SetAsDateTime(rtl::Date());
    for (const char* nome : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                             "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO"})
        campo(nome)->SetAsString(N);
    campo("CNPJ")->SetAsString(raiz);
    for (const char* nome : {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS"})
        campo(nome)->SetAsFloat(0);
    campo("ESTPECAS_ST")->SetAsString(N);
    campo("MARGEM_LUCRO")->SetAsFloat(0);
    campo("SOMA_FRETEPF_ICMRET")->SetAsString(N);
    if (TField* f = DataSet->FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO"))) f->SetAsString(S);
}

// The tax number must be valid and share its root with every dealer of the company (the stored row of the
// dealer being edited included).
void TdmGeral::cdsRevendaBeforePost(TDataSet* DataSet) {
    const QString cnpj = DataSet->FieldByName(QStringLiteral("CNPJ"))->AsString();
    if (!CNPJValido(cnpj)) {
        Aviso(QStringLiteral("CNPJ informado não é válido."));
        rtl::Abort();
    }
    ConsultaAux(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = ") +
                Inteiro(DataSet->FieldByName(QStringLiteral("EMPRESA"))));
    const QString raiz = Aplicacao->BuscaCnpjBase(cnpj);
    for (cdsAux->First(); !cdsAux->Eof(); cdsAux->Next()) {
        if (Aplicacao->BuscaCnpjBase(cdsAux->FieldByName(QStringLiteral("CNPJ"))->AsString()) != raiz) {
            ui::Dialogs().messageDlg(
                QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."),
                ui::MsgType::Error, ui::mbOK);
            rtl::Abort();
        }
    }
    StandardBeforePost(DataSet);
}

void TdmGeral::cdsRevendaAfterPost(TDataSet* DataSet) {
    if (Aplicacao->Sistema() != QLatin1String("NFE") && AtualizaRevendaEIS) AtualizaRevendaEIS();
    StandardAfterPost(DataSet);
}

// --- menus ------------------------------------------------------------------------------------------------

void TdmGeral::cdsMenuBeforeDelete(TDataSet* DataSet) {
    const QString menu = Inteiro(DataSet->FieldByName(QStringLiteral("MENU")));
    struct Contagem {
        const char* sql;
        const char* aviso;
    };
    static const Contagem contagens[] = {
        {"select count(distinct MENU) from GER_MENU where MENU_PAI = ",
         "Este item de menu possui [%1] sub-menus. Impossível excluir."},
        {"select count(distinct GRUPO) from GER_GRUPO_MENU where MENU = ",
         "Este item de menu está liberado para [%1] Grupos de Usuários. Impossível excluir."},
        {"select count(distinct USUARIO) from GER_USUARIO_MENU where MENU = ",
         "Este item de menu está liberado para [%1] Usuários. Impossível excluir."},
    };
    for (const Contagem& c : contagens) {
        const int n = ContaAux(QLatin1String(c.sql) + menu);
        if (n > 0) {
            Aviso(QString::fromUtf8(c.aviso).arg(n));
            rtl::Abort();
        }
    }
    LogBeforeDelete(DataSet);
}

// A menu with active sub-menus cannot be switched off: the edit is cancelled.
void TdmGeral::cdsMenuBeforePost(TDataSet* DataSet) {
    const TField* ativo = DataSet->FindField(QStringLiteral("ATIVO"));
    if (ativo && ativo->AsString() == N) {
        const int n =
            ContaAux(QStringLiteral("select count(distinct MENU) from GER_MENU where MENU_PAI = ") +
                     Inteiro(DataSet->FieldByName(QStringLiteral("MENU"))) + QStringLiteral(" and ATIVO = 'S'"));
        if (n > 0) {
            Aviso(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível Desativá-lo").arg(n));
            DataSet->Cancel();
            rtl::Abort();
        }
    }
    StandardBeforePost(DataSet);
}

// --- numbering minimum ------------------------------------------------------------------------------------

// Opens a query on sdsAux; false when it fails (the failure only tells that a column is missing).
bool TdmGeral::SondaAux(const QString& sql) {
    try {
        sdsAux->Close();
        sdsAux->CommandText = sql;
        sdsAux->Open();
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// The next number of a numbering row may not be at or below the largest number in use. The table and column
// the row names are written into the probes and the maximum only when they are plain identifiers and the
// table is in the catalogue; otherwise the row is taken as a failed probe.
void TdmGeral::cdsMntNumeradorBeforePost(TDataSet* DataSet) {
    const QString tabela = rtl::Trim(DataSet->FieldByName(QStringLiteral("TABELA"))->AsString());
    const QString numerador = DataSet->FieldByName(QStringLiteral("NUMERADOR"))->AsString();
    bool checar = tabela == QLatin1String("GER_USUARIO");
    bool temEmpresa = false, temRevenda = false;
    const bool nomesValidos = IsPlainIdentifier(numerador) && CatalogHasTable(conexao_->SQLConnection, tabela);
    if (nomesValidos && SondaAux(QStringLiteral("select * from ") + tabela + QStringLiteral(" where empresa = -1"))) {
        temEmpresa = true;
        checar = sdsAux->FindField(numerador) != nullptr;
        temRevenda = SondaAux(QStringLiteral("select * from ") + tabela +
                              QStringLiteral(" where empresa = -1 and revenda = -1"));
    }
    if (checar && nomesValidos) {
        const QString empresa = rtl::IntToStr(Aplicacao->Empresa());
        const QString revenda = rtl::IntToStr(Aplicacao->Revenda());
        QString sql;
        if (numerador == QLatin1String("NUMERO_CUPOM")) {
            sql = QStringLiteral("select max(FMC.NUMERO_NOTA_FISCAL) NUMERO  from FAT_MOVIMENTO_CAPA FMC,        "
                                 "FAT_TIPO_TRANSACAO FTT  WHERE FMC.SERIE_NOTA_FISCAL = 'ECF'   and FMC.EMPRESA = ") +
                  empresa + QStringLiteral("   and FMC.REVENDA = ") + revenda +
                  QStringLiteral("   and FMC.TIPO_TRANSACAO = FTT.TIPO_TRANSACAO ") +
                  QStringLiteral("   and FTT.TIPO = 'S' ");
        } else {
            sql = QStringLiteral(" select max(") + numerador + QStringLiteral(") NUMERO") + QStringLiteral(" from ") +
                  tabela;
            if (temEmpresa && temRevenda)
                sql += QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral("   and REVENDA = ") + revenda;
            else if (temEmpresa)
                sql += QStringLiteral(" where EMPRESA = ") + empresa;
        }
        sdsAux->Close();
        sdsAux->CommandText = sql;
        sdsAux->Open();
        if (!sdsAux->IsEmpty()) {
            const TField* numero = sdsAux->FieldByName(QStringLiteral("NUMERO"));
            const double maximo = numero->IsNull() ? 0 : numero->AsFloat();
            if (maximo >= DataSet->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->AsFloat()) {
                const QString texto = numero->AsString();
                sdsAux->Close();
                Aviso(QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(texto));
                rtl::Abort();
            }
        }
        sdsAux->Close();
    }
    StandardBeforePost(DataSet);
}

// --- first values and key fill-in ---------------------------------------------------------------------------

void TdmGeral::cdsMotivoAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("TIPO_MOTIVO"))->SetAsString(QStringLiteral("T"));
}

void TdmGeral::cdsServidorNFeAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("CRIADO"))->SetAsString(N);
    DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(N);
}

void TdmGeral::cdsDocumentoAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(Aplicacao->Empresa());
    DataSet->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("C"));
}

// A new department charges no fee and sends the PDF as the session's dealer does.
void TdmGeral::cdsDepartamentoAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("COBRA_TAXA"))->SetAsString(N);
    ConsultaAux(QStringLiteral("select NFE_ENVIA_PDF from GER_REVENDA  where EMPRESA = ") +
                rtl::IntToStr(Aplicacao->Empresa()) + QStringLiteral(" and   REVENDA = ") +
                rtl::IntToStr(Aplicacao->Revenda()));
    const bool envia = !cdsAux->IsEmpty() && cdsAux->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->AsString() == S;
    DataSet->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->SetAsString(envia ? S : N);
}

void TdmGeral::cdsCadDepartamentoAfterInsert(TDataSet* DataSet) {
    cdsDepartamentoAfterInsert(DataSet);
}

void TdmGeral::cdsCadDepartamentoBeforePost(TDataSet* DataSet) {
    TField* modalidade = DataSet->FieldByName(QStringLiteral("MODALIDADE"));
    if (Vazio(modalidade)) modalidade->SetAsString(QStringLiteral("V"));
    StandardBeforePost(DataSet);
}

// Each approval set fills its own empty key fields from the parameters it has.
void TdmGeral::cdsAprovacaoBeforePost(TDataSet* DataSet) {
    PreencheChaveDosParametros(DataSet, {{"EMPRESA", "Empresa"}, {"REVENDA", "Revenda"}, {"APROVACAO", "Aprovacao"}});
    StandardBeforePost(DataSet);
}

void TdmGeral::cdsMntAprovacaoBeforePost(TDataSet* DataSet) {
    cdsAprovacaoBeforePost(DataSet);
}

void TdmGeral::cdsRomaneioUsuarioBeforePost(TDataSet* DataSet) {
    PreencheChaveDosParametros(DataSet, {{"EMPRESA", "Empresa"}, {"REVENDA", "Revenda"}, {"USUARIO", "Usuario"}});
    StandardBeforePost(DataSet);
}

// --- telephone write-back ---------------------------------------------------------------------------------

// After the standard apply, the phone of the call goes back into the customer's person row, while the
// telephone-exchange integration is on. The values are bound as the whole numbers the person columns hold; an
// empty one is written as null, and a value that is not a whole number leaves the row as it was (as the
// statement failing on it did).
void TdmGeral::cdsRealizaChamadaAfterPost(TDataSet* DataSet) {
    StandardAfterPost(DataSet);
    if (!bPbIntegracaoCentralTelefonica) return;
    bool numeros = true;
    const bool fisica = DataSet->FieldByName(QStringLiteral("FISJUR"))->AsString() == QLatin1String("F");
    const QString tabela = fisica ? QStringLiteral(" FAT_PESSOA_FISICA ") : QStringLiteral(" FAT_PESSOA_JURIDICA ");
    const QString ddd = fisica ? QStringLiteral("DDD_COMERCIAL") : QStringLiteral("DDD_LOCADOR");
    const QString fone = fisica ? QStringLiteral("TELEFONE_COMERCIAL") : QStringLiteral("TELEFONE_LOCADOR");
    TSQLDataSet comando(nullptr);
    TParams valores;
    auto parte = [&](const QString& coluna, const char* campo) {
        const TField* f = DataSet->FieldByName(QLatin1String(campo));
        if (Vazio(f)) return QLatin1Char(' ') + coluna + QStringLiteral(" = null ");
        bool ok = false;
        const qlonglong numero = rtl::Trim(f->AsString()).toLongLong(&ok);
        numeros = numeros && ok;
        valores.CreateParam(ftLargeint, QLatin1String(campo))->SetValue(numero);
        return QLatin1Char(' ') + coluna + QStringLiteral(" = :") + QLatin1String(campo);
    };
    const QString sql = QStringLiteral(" update ") + tabela + QStringLiteral(" set ") + parte(ddd, "DDD_PESSOA") +
                        QStringLiteral(", ") + parte(fone, "FONE_PESSOA") + QStringLiteral(" where CLIENTE = :CLIENTE");
    if (!numeros) return;
    valores.CreateParam(ftInteger, QStringLiteral("CLIENTE"))
        ->SetValue(DataSet->FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
    comando.ParamCheck = false;
    comando.SetCommandText(sql);
    comando.Params() = valores;
    TSQLDataSet* sds = &comando;
    conexao_->ExecutaDMLParam(sds);
}
