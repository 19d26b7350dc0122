// The wrappers of zubo_utils.h that call the utility library libZqUtils01.so.
#include <memory>
#include <type_traits>

#include "platform/os/dynamic_library.h"
#include "platform/rtl/format_settings.h"
#include "utilities/zq_utils01_api.h"
#include "utilities/zubo_utils.h"

namespace {

// Every function of the library, bound when it is loaded.
struct ZqUtils01 {
    // Each member is filled by carrega from the library symbol of the same name with the DLL_
    // prefix, such as DataPSql from DLL_DataPSql.
    zqutils01::DataPSqlFn* DataPSql;
    zqutils01::DataHoraPSqlFn* DataHoraPSql;
    zqutils01::DataPAmFn* DataPAm;
    zqutils01::DmaPAmdFn* DmaPAmd;
    zqutils01::AmPMesAnoFn* AmPMesAno;
    zqutils01::SomaMesFn* SomaMes;
    zqutils01::SomaAnoFn* SomaAno;
    zqutils01::SomaMesAnoMesFn* SomaMesAnoMes;
    zqutils01::DifMesFn* DifMes;
    zqutils01::IsNumberFn* IsNumber;
    zqutils01::NumStrFn* NumStr;
    zqutils01::AnoFn* Ano;
    zqutils01::MesFn* Mes;
    zqutils01::JulianoFn* Juliano;
    zqutils01::DataJulianaFn* DataJuliana;
    zqutils01::UltimoDiaStrFn* UltimoDiaStr;
    zqutils01::UltimoDiaTdtFn* UltimoDiaTdt;
    zqutils01::PrimeiroDiaTdtFn* PrimeiroDiaTdt;
    zqutils01::CriptFn* Cript;
    zqutils01::DeCriptFn* DeCript;
    zqutils01::GeraArquivoChaveFn* GeraArquivoChave;
    zqutils01::ArquivoChaveFn* ArquivoChave;
};

// Opens the library and binds every member. When opening or a bind throws, the exception leaves
// before the handle is kept below, so the handle goes out of scope with it.
ZqUtils01 carrega() {
    auto lib = os::DynamicLibrary::open(QLatin1String(zqutils01::kLibraryName));
    ZqUtils01 z{};
    // decltype(destino) is a reference to a function pointer. Removing the reference and then the
    // pointer gives the function type handed to bind as its template argument, so each member's
    // declared type chooses the signature that is bound.
    auto liga = [&](auto*& destino, const char* nome) {
        destino = lib->bind<std::remove_pointer_t<std::remove_reference_t<decltype(destino)>>>(QLatin1String(nome));
    };
    liga(z.DataPSql, "DLL_DataPSql");
    liga(z.DataHoraPSql, "DLL_DataHoraPSql");
    liga(z.DataPAm, "DLL_DataPAm");
    liga(z.DmaPAmd, "DLL_DmaPAmd");
    liga(z.AmPMesAno, "DLL_AmPMesAno");
    liga(z.SomaMes, "DLL_SomaMes");
    liga(z.SomaAno, "DLL_SomaAno");
    liga(z.SomaMesAnoMes, "DLL_SomaMesAnoMes");
    liga(z.DifMes, "DLL_DifMes");
    liga(z.IsNumber, "DLL_IsNumber");
    liga(z.NumStr, "DLL_NumStr");
    liga(z.Ano, "DLL_Ano");
    liga(z.Mes, "DLL_Mes");
    liga(z.Juliano, "DLL_Juliano");
    liga(z.DataJuliana, "DLL_DataJuliana");
    liga(z.UltimoDiaStr, "DLL_UltimoDiaStr");
    liga(z.UltimoDiaTdt, "DLL_UltimoDiaTdt");
    liga(z.PrimeiroDiaTdt, "DLL_PrimeiroDiaTdt");
    liga(z.Cript, "DLL_Cript");
    liga(z.DeCript, "DLL_DeCript");
    liga(z.GeraArquivoChave, "DLL_GeraArquivoChave");
    liga(z.ArquivoChave, "DLL_ArquivoChave");
    // Never unloaded, not even at exit: texts and errors the library made may refer to it until the end.
    static const auto* const mantida = new std::shared_ptr<os::DynamicLibrary>(std::move(lib));
    Q_UNUSED(mantida);
    return z;
}

// Loaded and bound at the first use, once for all threads; a load that fails is tried again at the next use.
const ZqUtils01& zq() {
    static const ZqUtils01 z = carrega();
    return z;
}

} // namespace

void CarregaZqUtils01() {
    // Only forces the load through zq, so errors from opening or binding reach the caller.
    zq();
}

// Each wrapper below loads the library on first use through zq and passes its arguments on.
QString DataPSql(const QString& banco, TDateTime data) {
    return zq().DataPSql(banco, data);
}
QString DataHoraPSql(const QString& banco, TDateTime data) {
    return zq().DataHoraPSql(banco, data);
}
int DataPAm(TDateTime data) {
    return zq().DataPAm(data);
}
int DmaPAmd(const QString& data) {
    return zq().DmaPAmd(data);
}
QString AmPMesAno(const QString& anoMes) {
    return zq().AmPMesAno(anoMes);
}
TDateTime SomaMes(TDateTime data, int meses, bool flag) {
    // The library takes the count of months before the date, so the wrapper swaps them. The flag
    // is passed on as given.
    return zq().SomaMes(meses, data, flag);
}
TDateTime SomaAno(TDateTime data, int anos, bool flag) {
    // The same swap, for years.
    return zq().SomaAno(anos, data, flag);
}
QString SomaMesAnoMes(const QString& anoMes, int meses) {
    return zq().SomaMesAnoMes(anoMes, meses);
}
int DifMes(TDateTime data1, TDateTime data2) {
    return zq().DifMes(data1, data2);
}
bool IsNumber(const QString& texto) {
    return zq().IsNumber(texto);
}
int NumStr(const QString& texto, int codigo) {
    return zq().NumStr(texto, codigo);
}
int Ano(TDateTime data) {
    return zq().Ano(data);
}
int Mes(TDateTime data) {
    return zq().Mes(data);
}
int Juliano(TDateTime data) {
    return zq().Juliano(data);
}
TDateTime DataJuliana(int numero) {
    return zq().DataJuliana(numero);
}
QString UltimoDiaStr(const QString& data) {
    // The library function also takes format settings. A default-constructed rtl::FormatSettings
    // is passed, so the date text is read and written with those settings.
    return zq().UltimoDiaStr(data, rtl::FormatSettings());
}
TDateTime UltimoDiaTdt(TDateTime data) {
    return zq().UltimoDiaTdt(data);
}
TDateTime PrimeiroDiaTdt(TDateTime data) {
    return zq().PrimeiroDiaTdt(data);
}
QString Cript(const QString& texto) {
    return zq().Cript(texto);
}
QString DeCript(const QString& texto) {
    return zq().DeCript(texto);
}
QString ArquivoChaveCript() {
    // ArquivoChaveCript and GeraArquivoChaveCript call the library's ArquivoChave and
    // GeraArquivoChave under other names.
    return zq().ArquivoChave();
}
void GeraArquivoChaveCript(const QString& arquivo) {
    zq().GeraArquivoChave(arquivo);
}
