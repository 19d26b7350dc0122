// One-value queries of the general server module and the fields of a query on the general client module.
#include <memory>

#include "data/general/campos_dinamicos.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_server.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"

// --- server: one-value queries ------------------------------------------------------------------------------

QString TdmGeralServer::PrimeiroValor(const QString& pCmd) {
    // The data set lives for this query only and runs the text as given (no rewrite before it opens).
    std::unique_ptr<dal::TSQLDataSet> ds(new dal::TSQLDataSet(this));
    ds->SetSQLConnection(Conexao());
    ds->GetMetadata = false;
    ds->SetCommandText(pCmd);
    ds->Open();
    const QString valor = ds->Eof() || ds->FieldCount() == 0 ? QString() : ds->Fields()[0]->AsString();
    ds->Close();
    return valor;
}

QString TdmGeralServer::SelQueryStr(const QString& pCmd) {
    if (!pCmd.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return QString();
    const QString valor = PrimeiroValor(pCmd);
    return rtl::Trim(valor).isEmpty() ? QString() : valor;
}

int TdmGeralServer::SelQueryInt(const QString& pCmd) {
    if (!pCmd.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return -1;
    const QString valor = PrimeiroValor(pCmd);
    return rtl::Trim(valor).isEmpty() ? -1 : rtl::StrToInt(valor.trimmed());
}

// --- client: the fields of a query ------------------------------------------------------------------------------

namespace {

// The field classes a query's column may have here, and what the new field copies from it.
struct TClasseCampo {
    const char* Classe;
    dal::TFieldType Tipo;
    bool Tamanho;
    bool Precisao;
};

const TClasseCampo* ClasseCampo(const QString& classe) {
    static const TClasseCampo classes[] = {
        {"TIntegerField", dal::ftInteger, true, false},
        {"TSmallintField", dal::ftSmallint, true, false},
        {"TLargeintField", dal::ftLargeint, true, false},
        {"TBCDField", dal::ftBCD, true, true},
        {"TFMTBCDField", dal::ftFMTBcd, true, true},
        {"TStringField", dal::ftString, true, false},
        {"TWideStringField", dal::ftWideString, true, false},
        {"TSQLTimeStampField", dal::ftTimeStamp, false, false},
        {"TDateField", dal::ftDate, false, false},
        {"TFloatField", dal::ftFloat, false, false},
        {"TBlobField", dal::ftBlob, false, false},
        {"TMemoField", dal::ftMemo, false, false},
    };
    for (const TClasseCampo& c : classes)
        if (classe == QLatin1String(c.Classe)) return &c;
    return nullptr;
}

} // namespace

void TdmGeral::PreparaCamposSds(const QString& sPfComando, dal::TDataSet* MDataSet, bool pJaAberto) {
    if (!pJaAberto) {
        cdsPreparaCampos->Close();
        cdsPreparaCampos->CommandText = sPfComando;
        cdsPreparaCampos->Open();
    }
    for (int i = 0; i < cdsPreparaCampos->FieldCount(); ++i) {
        const dal::TField* origem = cdsPreparaCampos->Fields()[i];
        const TClasseCampo* classe = ClasseCampo(origem->ClassName());
        if (!classe) {
            ui::Dialogs().messageDlg(
                QStringLiteral("Campo do tipo [%1] encontrado e não previsto!").arg(origem->ClassName()),
                ui::MsgType::Error, ui::mbOK);
            return;
        }
        dal::TField* f =
            campos::IncluiCampoDados(MDataSet, origem->FieldName, classe->Tipo, classe->Tamanho ? origem->Size : 0);
        if (classe->Precisao) f->Precision = origem->Precision;
    }
}
