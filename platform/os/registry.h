#pragma once

// The system registry as the programs read and write it, kept in a plain text file in the registry editor's
// export format:
//
//   ; a comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\ORACLE\KEY_OraClient11g_home1]
//   "NLS_LANG"="AMERICAN_AMERICA.WE8MSWIN1252"
//   "Porta"=dword:00000599
//
// Key and value names are matched ignoring letter case; a key exists when a section names it or one of its
// subkeys. Writing a value rewrites the file whole (a temporary file renamed over it), keeping every other line.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/rtl/exceptions.h"

namespace os {

// A registry file that cannot be read or written, a malformed line, or a value of the wrong kind.
class ERegistryException : public rtl::Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* HKEY_LOCAL_MACHINE = "HKEY_LOCAL_MACHINE";

class TRegistry {
public:
    // The registry of the program: the file $PELMAR_REGISTRY_FILE names, else "registro.reg" in the program's
    // folder. A missing file is an empty registry.
    TRegistry();
    explicit TRegistry(const QString& arquivo);

    static QString ArquivoPadrao();
    const QString& Arquivo() const { return arquivo_; }

    QString RootKey = QString::fromLatin1(HKEY_LOCAL_MACHINE);

    // A key path starting with "\" is taken from the root; any other from the open key.
    bool KeyExists(const QString& key);
    // Opens the key (creating it when CanCreate); false when it does not exist.
    bool OpenKey(const QString& key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& key);
    // The path of the open key, from the root ("\SOFTWARE\ORACLE"); empty when none is open.
    const QString& CurrentPath() const { return atual_; }
    // The names of the open key's direct subkeys, in the order the file first names them.
    void GetKeyNames(QStringList& Strings);
    bool ValueExists(const QString& Name);
    // Empty when the value is missing; ERegistryException for a value that is not text.
    QString ReadString(const QString& Name);
    // ERegistryException for a missing value or one that is not a whole number.
    int ReadInteger(const QString& Name);
    // ERegistryException when no key is open, the key was opened read-only or the file cannot be written
    // (it has no write permission for its owner).
    void WriteString(const QString& Name, const QString& Value);
    void CloseKey();

private:
    struct Valor {
        int linha;
        QString nome;
        bool texto;
        QString dado;
    };
    struct Secao {
        int linha;       // the "[...]" line
        QString caminho; // from the root, without the root's name: "\SOFTWARE\ORACLE"
        QList<Valor> valores;
    };
    void Carrega();
    QString Absoluto(const QString& key) const;
    bool Existe(const QString& caminho) const;
    const Secao* SecaoDe(const QString& caminho) const;
    const Valor* ValorDe(const QString& nome);
    void ExigeAberta() const;
    void Grava(const QStringList& linhas);

    QString arquivo_;
    QStringList linhas_;
    QList<Secao> secoes_;
    bool carregado_ = false;
    QString atual_;
    bool aberta_ = false, somenteLeitura_ = false;
};

} // namespace os
