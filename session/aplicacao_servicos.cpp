// The session object's services that fill groups of properties: price policies, vehicle price options, the
// parts closing date, the periodic password-change check, the memory statistics, the database clock and the
// brand-icon timer. Queries run on the auxiliary data sets of the general module.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <cmath>

#include "platform/data/client_dataset.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "session/dados_gerais_sessao.h"
#include "utilities/zubo_utils.h"

namespace {

// A percentage counts as set when it differs from zero by more than this.
constexpr double kLimitePercentual = 0.00001;

QString Numero(int valor) {
    return QString::number(valor);
}

} // namespace

// Closes the module's named data set before changing its query, then reopens it. The caller does
// not own the returned set. Every later call with the same name replaces the rows it holds.
// DataSet throws for an unknown name.
dal::TClientDataSet* TAplicacao::AbreAuxiliar(const QString& nome, const QString& sql) {
    dal::TClientDataSet* ds = DadosGeraisSessao().DataSet(nome);
    ds->Close();
    ds->CommandText = sql;
    ds->Open();
    return ds;
}

rtl::TDateTime TAplicacao::DataHora(bool DataBanco, bool FusoHorario) {
    return DadosGeraisSessao().DataHoraBD(DataBanco, FusoHorario);
}

// Resets the policy flag and the user's single policy first, so that a missing row leaves both
// off.
void TAplicacao::VerificaPolitica() {
    FUsa_Politica_Preco = false;
    FPolitica_Unica.clear();
    dal::TClientDataSet* usuario =
        AbreAuxiliar(QStringLiteral("sdsBAux"),
                     QStringLiteral("Select POLITICA_VENDAPC  from GER_USUARIO where USUARIO = ") + Numero(FUsuario));
    // The user's own sale policy number, left empty when the user row is missing.
    if (!usuario->IsEmpty()) FPolitica_Unica = usuario->FieldByName(QStringLiteral("POLITICA_VENDAPC"))->AsString();

    // coalesce makes null percentages 0, so only the description columns can come back null.
    dal::TClientDataSet* ds = AbreAuxiliar(
        QStringLiteral("sdsAAux"),
        QStringLiteral("SELECT coalesce(PCT_POLITICA_1, 0) PCT_POLITICA_1,  DES_POLITICA_1,        "
                       "coalesce(PCT_POLITICA_2, 0) PCT_POLITICA_2,  DES_POLITICA_2,        "
                       "coalesce(PCT_POLITICA_3, 0) PCT_POLITICA_3,  DES_POLITICA_3,        "
                       "coalesce(PCT_POLITICA_4, 0) PCT_POLITICA_4,  DES_POLITICA_4,         "
                       "coalesce(PCT_POLITICA1_GAR, 0) PCT_POLITICA1_GAR,        "
                       "coalesce(PCT_POLITICA2_GAR, 0) PCT_POLITICA2_GAR,        "
                       "coalesce(PCT_POLITICA3_GAR, 0) PCT_POLITICA3_GAR,        "
                       "coalesce(PCT_POLITICA4_GAR, 0) PCT_POLITICA4_GAR   FROM PEC_PARAMETRO  WHERE EMPRESA = ") +
            Numero(FEmpresa) + QStringLiteral("   AND REVENDA = ") + Numero(FRevenda));
    // Index n-1 of each array pairs the nth percentage and description columns with their fields.
    double* fatores[] = {&FPolitica_1, &FPolitica_2, &FPolitica_3, &FPolitica_4};
    QString* nomes[] = {&FDes_Politica_1, &FDes_Politica_2, &FDes_Politica_3, &FDes_Politica_4};
    const bool temLinha = !ds->IsEmpty();
    for (int n = 1; n <= 4; ++n) {
        double& fator = *fatores[n - 1];
        QString& nome = *nomes[n - 1];
        // Without a parameter row, all four factors become 0 and the names become empty.
        if (!temLinha) {
            fator = 0;
            nome.clear();
            continue;
        }
        fator = ds->FieldByName(QStringLiteral("PCT_POLITICA_%1").arg(n))->AsFloat();
        nome = ds->FieldByName(QStringLiteral("DES_POLITICA_%1").arg(n))->AsString();
        const double garantia = ds->FieldByName(QStringLiteral("PCT_POLITICA%1_GAR").arg(n))->AsFloat();
        // A sale or warranty percentage differing from zero sets the flag, negatives included.
        // Warranty percentages affect only this flag and are never stored.
        if (std::fabs(fator) > kLimitePercentual || std::fabs(garantia) > kLimitePercentual) FUsa_Politica_Preco = true;
    }
    // Percent becomes a fraction only after the threshold test above has used the raw percent, so
    // 12.5 becomes 0.125.
    if (temLinha)
        for (double* fator : fatores)
            *fator /= 100;
    // The current policy survives only when policies are in use and it lies within 1..4; otherwise
    // it becomes 0.
    if (!FUsa_Politica_Preco || FPolitica_Atual < 1 || FPolitica_Atual > 4) FPolitica_Atual = 0;
    ds->Close();

    // Here only positive fractions count. A factor of -5 percent sets the flag above but not
    // algumFator.
    bool algumFator = false;
    for (double* fator : fatores)
        algumFator = algumFator || *fator > kLimitePercentual;
    // The user's own policy then replaces the current one, without the 1..4 range check applied
    // above.
    if (!rtl::Trim(FPolitica_Unica).isEmpty() && algumFator) {
        FPolitica_Atual = rtl::StrToInt(FPolitica_Unica);
        FUsa_Politica_Preco = true;
    }
}

void TAplicacao::VerificaParametrosVeiculos() {
    // Both flags stay false unless a parameter row holds exactly "S".
    FUsa_Preco_Pacote = false;
    FUsa_Preco_Edicao = false;
    dal::TClientDataSet* ds = AbreAuxiliar(
        QStringLiteral("sdsAAux"),
        QStringLiteral(" select UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO    from VEI_PARAMETRO   where EMPRESA = ") +
            Numero(FEmpresa) + QStringLiteral("    and REVENDA = ") + Numero(FRevenda));
    if (!ds->IsEmpty()) {
        FUsa_Preco_Pacote = ds->FieldByName(QStringLiteral("UTILIZA_PRECO_PACOTE"))->AsString() == QLatin1String("S");
        FUsa_Preco_Edicao = ds->FieldByName(QStringLiteral("UTILIZA_PRECO_EDICAO"))->AsString() == QLatin1String("S");
    }
    ds->Close();
}

void TAplicacao::VerificaDataEncerramento() {
    dal::TClientDataSet* ds = AbreAuxiliar(
        QStringLiteral("sdsBAux"), QStringLiteral("select DATA_ENCERRAMENTO   from PEC_PARAMETRO where EMPRESA = ") +
                                       Numero(FEmpresa) + QStringLiteral("   and REVENDA = ") + Numero(FRevenda));
    // With no parameter row for the dealer, the previous closing date stays.
    if (!ds->IsEmpty()) FDataEncerramento = ds->FieldByName(QStringLiteral("DATA_ENCERRAMENTO"))->AsDateTime();
    ds->Close();
}

// Returns true only when a password message was shown. FUsuarioTrocaSenha changes only in that
// case and otherwise keeps its earlier value.
bool TAplicacao::VerificaTrocaSenha() {
    // The settings always come from company 1, dealer 1.
    dal::TClientDataSet* ds =
        AbreAuxiliar(QStringLiteral("cdsAux"),
                     QStringLiteral("select TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, QTDE_DIAS_AVISA_TROCA "
                                    " from GER_REVENDA  where EMPRESA = 1  and   REVENDA = 1 "));
    const QString periodica = ds->FieldByName(QStringLiteral("TROCA_SENHA_PERIODICA"))->AsString();
    const int diasTroca = ds->FieldByName(QStringLiteral("QTDE_DIAS_TROCA_SENHA"))->AsInteger();
    const int diasAviso = ds->FieldByName(QStringLiteral("QTDE_DIAS_AVISA_TROCA"))->AsInteger();
    ds->Close();

    FUsuarioSenhaExpirada = false;
    // With periodic change off, or no recorded last change (0), nothing is asked.
    if (periodica != QLatin1String("S") || FDtaUltTrocaSenha == 0) return false;
    // For example, a last change on day X with 90 days gives expiry at X+90. Today X+85 leaves 5
    // days, and the user is asked when diasAviso is at least 5.
    const rtl::TDateTime expira = FDtaUltTrocaSenha + diasTroca;
    const rtl::TDateTime hoje = rtl::Int(DadosGeraisSessao().DataBD());
    if (hoje >= expira) {
        FUsuarioSenhaExpirada = true;
        FUsuarioTrocaSenha = ExibeMensagem(QStringLiteral("Sua Senha expirou.\r\nDeseja alterá-la agora?"),
                                           ui::MsgType::Warning, ui::mbYesNo, ui::mbNo) == ui::mrYes;
        return true;
    }
    // Here hoje is before expira, so this is the days left. Trunc drops the fraction left by any
    // time part in the last change date.
    const qint64 restantes = rtl::Trunc(std::fabs(hoje - expira));
    if (restantes > diasAviso) return false;
    FUsuarioTrocaSenha =
        ExibeMensagem(QStringLiteral("Sua Senha expira em [%1] dias.\r\nDeseja alterá-la agora?").arg(restantes),
                      ui::MsgType::Confirmation, ui::mbYesNo, ui::mbNo) == ui::mrYes;
    return true;
}

// --- memory statistics ------------------------------------------------------------------------------------------

namespace {

struct TEstadoMemoria {
    // The other fields are in bytes.
    quint32 Carga = 0; // percent
    quint64 FisicaTotal = 0, FisicaLivre = 0, PaginacaoTotal = 0, PaginacaoLivre = 0, VirtualTotal = 0,
            VirtualLivre = 0;
};

// The "Name: value kB" lines of a /proc file, in bytes.
quint64 ValorProc(const QByteArray& texto, const char* nome) {
    // The first line starting with the name wins; the trailing colon in each name keeps longer
    // keys from matching. "MemTotal:  8 kB" gives 8192. A missing line gives 0.
    for (const QByteArray& linha : texto.split('\n'))
        if (linha.startsWith(nome)) {
            const QList<QByteArray> partes = linha.mid(qstrlen(nome)).simplified().split(' ');
            return partes.value(0).toULongLong() * 1024;
        }
    return 0;
}

QByteArray LeProc(const char* arquivo) {
    QFile f{QString::fromLatin1(arquivo)};
    // An unreadable file gives empty text, which makes every value read from it 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The figures of the system's memory status, each cut to a 32-bit count as the status reports them; the
// virtual address space is that of a 32-bit program (the program this status was written for).
TEstadoMemoria EstadoMemoria() {
    constexpr quint64 kLimite32 = 0xFFFFFFFFull;
    constexpr quint64 kEspacoVirtual = 0x7FFE0000ull;
    const QByteArray mem = LeProc("/proc/meminfo");
    const QByteArray proprio = LeProc("/proc/self/status");
    TEstadoMemoria e;
    const quint64 total = ValorProc(mem, "MemTotal:"), livre = ValorProc(mem, "MemAvailable:");
    const quint64 trocaTotal = ValorProc(mem, "SwapTotal:"), trocaLivre = ValorProc(mem, "SwapFree:");
    const quint64 usadoVirtual = ValorProc(proprio, "VmSize:");
    // Used share of total, with livre clamped so the subtraction cannot wrap. A total of 8000 with
    // 2000 available gives 75, and a total of 0 gives 0.
    e.Carga = total > 0 ? quint32((total - qMin(livre, total)) * 100 / total) : 0;
    e.FisicaTotal = qMin(total, kLimite32);
    e.FisicaLivre = qMin(livre, kLimite32);
    // Paging figures are physical memory plus swap.
    e.PaginacaoTotal = qMin(total + trocaTotal, kLimite32);
    e.PaginacaoLivre = qMin(livre + trocaLivre, kLimite32);
    e.VirtualTotal = kEspacoVirtual;
    // The process's VmSize is taken from the fixed space, bottoming out at 0.
    e.VirtualLivre = usadoVirtual < kEspacoVirtual ? kEspacoVirtual - usadoVirtual : 0;
    return e;
}

} // namespace

void TAplicacao::AtualizaMemoriaUsada(bool compheap) {
    const TEstadoMemoria e = EstadoMemoria();
    auto bytes = [](quint64 n) {
        return rtl::FormatFloat(QStringLiteral("#,##0"), double(n)) + QStringLiteral(" bytes");
    };
    // Rebuilds the whole text each call from a fresh reading of the memory status.
    FStrMensagem =
        QStringList{
            QStringLiteral("Current memory load: %1%").arg(e.Carga),
            QStringLiteral("Total physical memory: ") + bytes(e.FisicaTotal),
            QStringLiteral("Total available physical memory: ") + bytes(e.FisicaLivre),
            QStringLiteral("Total paging file size: ") + bytes(e.PaginacaoTotal),
            QStringLiteral("Total available paging file memory: ") + bytes(e.PaginacaoLivre),
            QStringLiteral("Total virtual memory: ") + bytes(e.VirtualTotal),
            QStringLiteral("Total available virtual memory: ") + bytes(e.VirtualLivre),
        }
            .join(QLatin1Char('\n'));
    // Only the first call names the log file; a name set earlier is kept.
    if (FNomeArquivoLog.isEmpty()) FNomeArquivoLog = CaminhoArquivo(os::ProgramFolder(), QStringLiteral("logmemo.txt"));
    FPctMemoriaUsada = int(e.Carga);
}

// --- brand icon -------------------------------------------------------------------------------------------------

void TAplicacao::fTimerTimer() {
    // Does nothing unless the VW parameters are shown and the application is a widget application.
    if (!FMostrarParametrosVW || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const QIcon icone(FBrisarVW ? QStringLiteral(":/IconVW") : QStringLiteral(":/IconWBrisar"));
    // QIcon has no equality, so 32-pixel renderings are compared instead.
    const bool mesmo = icone.pixmap(32).toImage() == QApplication::windowIcon().pixmap(32).toImage();
    // Counts ticks on which the right icon was already set. A mismatch sets the icon without
    // resetting the count.
    if (mesmo)
        ++fContIcone;
    else
        QApplication::setWindowIcon(icone);
    // The timer stops after 31 matching ticks, not necessarily consecutive, and the count restarts
    // for the next run.
    if (fContIcone > 30) {
        if (fTimer) fTimer->stop();
        fContIcone = 0;
    }
}
