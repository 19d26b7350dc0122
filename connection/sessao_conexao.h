#pragma once

#include <QString>

namespace cnx {

// The session values the connection pair reads (the session object sits above this layer and hands them
// in through this interface; TSessaoConexaoDe adapts any object with these read accessors).
class ISessaoConexao {
public:
    virtual ~ISessaoConexao() = default;
    virtual QString BancoDados() const = 0; // "ORACLE", "INTERBASE", "SQLSERVER", "DB2"
    virtual QString DriverBanco() const = 0;
    virtual QString DataBase() const = 0;
    virtual QString Espelhado() const = 0;
    virtual QString SenhadoBanco() const = 0;
    virtual QString UsuarioOracle() const = 0;
    virtual bool UsuarioPadraoFirebird() const = 0;
    virtual int Empresa() const = 0;
    virtual int Revenda() const = 0;
};

// Plain values (tools and tests).
struct TValoresSessaoConexao : ISessaoConexao {
    QString vBancoDados, vDriverBanco, vDataBase, vEspelhado, vSenhadoBanco, vUsuarioOracle;
    bool vUsuarioPadraoFirebird = false;
    int vEmpresa = 0, vRevenda = 0;
    QString BancoDados() const override { return vBancoDados; }
    QString DriverBanco() const override { return vDriverBanco; }
    QString DataBase() const override { return vDataBase; }
    QString Espelhado() const override { return vEspelhado; }
    QString SenhadoBanco() const override { return vSenhadoBanco; }
    QString UsuarioOracle() const override { return vUsuarioOracle; }
    bool UsuarioPadraoFirebird() const override { return vUsuarioPadraoFirebird; }
    int Empresa() const override { return vEmpresa; }
    int Revenda() const override { return vRevenda; }
};

// Reads the values from a session object with accessors of the same names (the values are read at each
// call, so later changes of the session are seen).
template <class Sessao> class TSessaoConexaoDe : public ISessaoConexao {
public:
    explicit TSessaoConexaoDe(const Sessao& sessao) : s_(sessao) {}
    QString BancoDados() const override { return s_.BancoDados(); }
    QString DriverBanco() const override { return s_.DriverBanco(); }
    QString DataBase() const override { return s_.DataBase(); }
    QString Espelhado() const override { return s_.Espelhado(); }
    QString SenhadoBanco() const override { return s_.SenhadoBanco(); }
    QString UsuarioOracle() const override { return s_.UsuarioOracle(); }
    bool UsuarioPadraoFirebird() const override { return s_.UsuarioPadraoFirebird(); }
    int Empresa() const override { return s_.Empresa(); }
    int Revenda() const override { return s_.Revenda(); }

private:
    const Sessao& s_;
};

} // namespace cnx
