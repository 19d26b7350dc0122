/*
 * Reads the dealership's logo and four-decimal flag from GER_REVENDA once, in the constructor,
 * over the borrowed connection, then closes the dataset.
 */
#include "nfe/bridge/nfe_imprime_danfe.h"

#include "platform/data/sql_dataset.h"

namespace nfe {

TImprimeDanfe::TImprimeDanfe(int PEmpresa, int PRevenda, dal::TSQLConnection* PConexao, const QString& PChaveNfe)
    : FEmpresa(PEmpresa), FRevenda(PRevenda), FChaveNfe(PChaveNfe), FConexao(PConexao),
      FDataSet(std::make_unique<dal::TSQLDataSet>()) {
    FDataSet->SetSQLConnection(FConexao);
    // The numbers are integers: the text cannot carry anything but digits and a sign.
    FDataSet->SetCommandText(
        QStringLiteral("select LOGOMARCA, USAR_4DECIMAIS_PECAS   from GER_REVENDA  where EMPRESA = ") +
        QString::number(FEmpresa) + QStringLiteral("   and REVENDA = ") + QString::number(FRevenda));
    FDataSet->Open();
    const dal::TField* logomarca = FDataSet->FieldByName(QStringLiteral("LOGOMARCA"));
    // A null logo leaves FLogotipo empty.
    if (!logomarca->IsNull()) FLogotipo = QString::fromLatin1(logomarca->Value().toByteArray());
    // Only the exact text "S" turns the flag on; any other value, including an empty one, leaves
    // it false.
    FUtiliza4DecimaisPecas =
        FDataSet->FieldByName(QStringLiteral("USAR_4DECIMAIS_PECAS"))->AsString() == QLatin1String("S");
    FDataSet->Close();
}

TImprimeDanfe::~TImprimeDanfe() = default;

} // namespace nfe
