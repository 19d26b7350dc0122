#pragma once

#include <QDir>
#include <memory>

#include "data/general/dm_geral.h"
#include "tests/data/general/fixture.h"
#include "utilities/zubo_utils.h"

// The general fixture with the general client module connected, a key file for the stored passwords, and the
// listed tables emptied before each test.
class UsuariosFixture : public GeralFixture {
protected:
    void SetUp() override {
        GeralFixture::SetUp();
        const QString chave = QDir(pasta.path()).filePath("pelmar.key");
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
    }
    void TearDown() override {
        geral.reset();
        qunsetenv("PELMAR_KEY_FILE");
        GeralFixture::TearDown();
    }
    void Limpa(std::initializer_list<const char*> tabelas) {
        for (const char* t : tabelas)
            Executa({qPrintable(QString("delete from ") + t)});
    }
    // Runs one statement built at run time.
    void Sql(const QString& comando) {
        ASSERT_TRUE(conexao->ExecutaDML(comando))
            << comando.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
    }
    // The statements the connection runs from now on whose text holds the piece (letter case ignored).
    int ContaComandos(const QString& trecho) const { return int(vistos_.filter(trecho, Qt::CaseInsensitive).size()); }
    void VigiaComandos() {
        conexao->SQLConnection->AddTraceListener([this](const QString& t) { vistos_ << t; });
    }

    std::unique_ptr<TdmGeral> geral;

private:
    QStringList vistos_;
};
