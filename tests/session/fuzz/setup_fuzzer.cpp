// libFuzzer entry of the set-up files: the input's first byte picks the file that gets the rest ("brisar.ini",
// "conexao.dat", "senhabd.dat" or "memoria.txt"), the others hold a valid set-up; the session reads them with
// its own routines, twice on fresh session objects. The reading must end with its result (never an
// exception), the same both times, and a file refused with a fault leaves what it would set as it was.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <cstdint>
#include <memory>

#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

QTemporaryDir* pasta = nullptr;

QString Caminho(const QString& nome) { return pasta->filePath(nome); }

void Grava(const QString& nome, const QByteArray& conteudo) {
    QFile f(Caminho(nome));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size()) __builtin_trap();
}

struct Leitura {
    bool ini = false, dat = false;
    QVariantList conexao; // every connection property after the reading
    QVariantList antes;   // the same before "conexao.dat" and the update folder's files were read
    QString atualizacao;  // the update folder read
};

QVariantList Foto(const TAplicacao& a) {
    QVariantList v;
#define FOTO(Tipo, Nome) v << QVariant::fromValue(a.Nome());
    TAPLICACAO_CONEXAO(FOTO)
#undef FOTO
    v << a.PctMaxMemoriaUsada();
    return v;
}

Leitura Le() {
    ui::ScopedDialogs dialogos(std::make_unique<ui::ScriptedDialogs>());
    TAplicacao a;
    a.SetPastaPrograma(Caminho(QStringLiteral("programa")));
    Leitura l;
    l.ini = a.AbriArqIni();
    l.antes = Foto(a);
    if (l.ini) l.dat = a.AbriArqDat();
    l.conexao = Foto(a);
    l.atualizacao = a.DirAtualizacao();
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    pasta = new QTemporaryDir;
    for (const char* p : {"programa", "servidor", "atualizacao"}) QDir(pasta->path()).mkdir(QLatin1String(p));
    const QString chave = Caminho(QStringLiteral("pelmar.key"));
    qputenv("PELMAR_KEY_FILE", QFile::encodeName(chave));
    GeraArquivoChaveCript(chave);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int alvo = data[0] % 4;
    const QByteArray resto(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray valido[] = {
        Caminho(QStringLiteral("servidor")).toUtf8() + "\n",
        "[BANCODADOS]=INTERBASE\n[DATABASE]=/tmp/pelmar.fdb\n[DIRATUALIZACAO]=" +
            Caminho(QStringLiteral("atualizacao")).toUtf8() + "/\n[MEMORIA]=70\n",
        EmbaralhaTexto(QStringLiteral("masterkey")).toUtf8() + "\n",
        "[MEMORIA]=85\n"};
    const char* const nomes[] = {"programa/brisar.ini", "servidor/conexao.dat", "atualizacao/senhabd.dat",
                                 "atualizacao/memoria.txt"};
    for (int i = 0; i < 4; ++i) Grava(QLatin1String(nomes[i]), i == alvo ? resto : valido[i]);

    const Leitura primeira = Le();
    const Leitura segunda = Le();
    if (primeira.ini != segunda.ini || primeira.dat != segunda.dat || primeira.conexao != segunda.conexao)
        __builtin_trap(); // the reading depends on nothing but the files
    // A refused connection file sets nothing (the update folder it names is then never read; one it names
    // elsewhere may refuse its own files).
    const bool atualizacaoValida =
        primeira.atualizacao.isEmpty() || primeira.atualizacao == Caminho(QStringLiteral("atualizacao")) + "/";
    if (alvo == 1 && primeira.ini && !primeira.dat && atualizacaoValida && primeira.conexao != primeira.antes)
        __builtin_trap();
    return 0;
}
