#pragma once

// The client data sets a client module declares in a table: each becomes a component of the module, bound
// later to the server provider of its name.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/standard_handlers.h"

// An input parameter of a declared data set; with a type, a value of another type is refused at open
// (InstalaConferenciaParametros).
struct TParamDecl {
    TParamDecl(const char* name, dal::TFieldType type = dal::ftUnknown) : Name(QString::fromUtf8(name)), Type(type) {}
    TParamDecl(const QString& name, dal::TFieldType type = dal::ftUnknown) : Name(name), Type(type) {}
    QString Name;
    dal::TFieldType Type;
};

struct TClientDataSetDecl {
    QString Name;
    bool Dml = false;              // a DML data set: it runs statements too
    bool StandardHandlers = true;  // the standard apply, cancel and reconcile behaviour
    QList<TParamDecl> Params{};    // input parameters it is opened with
    int PacketRecords = -1;        // records per packet (-1: all)
    unsigned Handlers = dal::shAll;  // which standard handlers (with StandardHandlers)
};

// Creates the declared data sets in the module, in table order.
void CriaClientDataSets(dal::TDataModule& modulo, const QList<TClientDataSetDecl>& lista);

// Before each open of a declared data set (ahead of the BeforeOpen step it has), each typed parameter must hold
// nothing or a value of its type (a text that reads as one counts): otherwise rtl::EDatabaseError names the data
// set, the parameter and the value, and the data set stays closed. Call it once the module's handlers are set.
void InstalaConferenciaParametros(dal::TDataModule& modulo, const QList<TClientDataSetDecl>& lista);

// Names the table and the key fields (separated by ";", in key order) the change log of the data set's posts
// and deletes writes.
void DeclaraTabelaLog(dal::TClientDataSet* DataSet, const QString& tabela, const QString& chave);

// The delete snapshot of a change-logged data set: a new client data set owned by dono, named "cdsLcDelete",
// holding a copy of the whole data of origem on the record about to be deleted.
dal::TClientDataSet* CopiaParaExclusao(QObject* dono, dal::TClientDataSet* origem);
