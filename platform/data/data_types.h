#pragma once

#include <QFlags>
#include <QString>
#include <functional>

#include "platform/rtl/exceptions.h"

// Enumerations and event types shared by every class of the data-access layer.
namespace dal {

class TDataSet;
class TField;
class TClientDataSet;

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,
    ftWideMemo,
    ftBlob,
    ftWideString,
    ftDataSet, // a nested data set: its value is a data packet
};

enum TFieldKind { fkData, fkCalculated, fkLookup };

// How the provider uses a field when it writes a change back.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

enum TProviderOption { poAllowCommandText = 1, poUseQuoteChar = 2, poRetainServerOrder = 4, poReadOnly = 8 };
Q_DECLARE_FLAGS(TProviderOptions, TProviderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderOptions)

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// Raised while changes are written back; carries the database's error text.
class EReconcileError : public rtl::EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

using TReconcileErrorEvent = std::function<void(TClientDataSet* DataSet, const EReconcileError& E,
                                                TUpdateKind UpdateKind, TReconcileAction& Action)>;

// Raises EDatabaseError with the component name in front, as the platform did ("cdsX: Field 'Y' not found").
// A component name (a field's, say) already taken where it must be unique.
class EDuplicateName : public rtl::EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

[[noreturn]] void DatabaseError(const QString& message, const QString& componentName = QString());

bool IsTextType(TFieldType t);
bool IsNumericType(TFieldType t);
bool IsBlobType(TFieldType t);
bool IsDateTimeType(TFieldType t);
QString FieldTypeName(TFieldType t);
// The platform's class name of a field of that type ("TIntegerField", "TSQLTimeStampField", ...).
QString FieldClassName(TFieldType t);

} // namespace dal
