#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace dal {
class TSQLConnection;
}

namespace cnx {

class TdmConexaoServer;

// One value of a server-method command, by ordinal: a plain value, or an object passed in process.
struct TDBXValor {
    QVariant Valor;
    QObject* Objeto = nullptr;
    bool Nulo = true;
    void SetValor(const QVariant& v) {
        Valor = v;
        Objeto = nullptr;
        Nulo = false;
    }
    void SetObjeto(QObject* o) {
        Valor = QVariant();
        Objeto = o;
        Nulo = o == nullptr;
    }
};

class TDBXConnection;

// A server-method command: its text names the method ("TdmConexaoServer." + name); Prepare gives it one
// parameter slot per method parameter and one more for the result when there is one.
class TDBXCommand {
public:
    explicit TDBXCommand(TDBXConnection* connection);
    ~TDBXCommand();
    TDBXCommand(const TDBXCommand&) = delete;
    TDBXCommand& operator=(const TDBXCommand&) = delete;

    QString CommandType;
    QString Text;
    QList<TDBXValor> Parameters;
    void Prepare(); // EDatabaseError for a method the server does not have
    bool Prepared() const { return prepared_; }
    void ExecuteUpdate();

private:
    TDBXConnection* connection_;
    bool prepared_ = false;
};

// The road server-method commands take.
class TDBXConnection {
public:
    virtual ~TDBXConnection() = default;
    std::unique_ptr<TDBXCommand> CreateCommand();

    // Counts, for tests and diagnostics.
    int ComandosCriados = 0;
    int ComandosPreparados = 0;
    int ComandosVivos = 0;
    QString UltimoComando;
    QList<TDBXValor> UltimosParametros; // as the server received them

protected:
    friend class TDBXCommand;
    virtual int ContaParametros(const QString& metodo) = 0; // -1 when unknown
    virtual void Executa(const QString& metodo, QList<TDBXValor>& parametros) = 0;
};

// Runs the commands on a connection server module of the same process.
class TDBXConnectionEmProcesso : public TDBXConnection {
public:
    explicit TDBXConnectionEmProcesso(TdmConexaoServer* server) : server_(server) {}

protected:
    int ContaParametros(const QString& metodo) override;
    void Executa(const QString& metodo, QList<TDBXValor>& parametros) override;

private:
    TdmConexaoServer* server_;
};

// The server-method road of a database connection (registered by the connection module for its connection).
void RegistraTransporte(dal::TSQLConnection* conexao, TDBXConnection* transporte);
void RemoveTransporte(dal::TSQLConnection* conexao);
TDBXConnection* TransporteDe(dal::TSQLConnection* conexao);

} // namespace cnx
