/*
 * Turns a modem type's parameter definitions into one record per parameter and fills the records
 * from a modem, each value brought into the form a control of its kind could hold. Prepare
 * rebuilds the records through Build only when the definition file name or the level has changed,
 * and then runs Load. GetRow, Rows and StoreParameters work from the records as they stand, so
 * they give whatever was loaded last. Records and a modem's parameter nodes are matched by
 * position alone, which makes the order of the definitions binding for both.
 */
#include "designer/model/propertysheet.h"

#include "designer/model/modemmodel.h"
#include "platform/ini.h"

#include <algorithm>

namespace
{
// The number a spin edit or a list takes from a value text; none gives 0.
qint64 NumberIn(const QByteArray& value)
{
    // The whole text must be a number: "12a" and a value beyond 64 bits count as 0, not as their
    // leading digits.
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

QList<KmfParameter> ReadParameters(const Modem& modem, const QStringList& folders)
{
    // A refused type name ends here, before any folder is searched, and leaves the sheet without
    // records just as a file not found does.
    if (!IsSafeTypeName(modem.TypeFile))
        return {};
    const QString path = FindDefinitionFile(folders, modem.DefinitionFileName());
    if (path.isEmpty())
        return {};
    return ReadKmfParameters(IniFile(path));
}
} // namespace

bool PropertySheet::PropertyVisible(int mask, bool singleMode, bool factoryMode)
{
    if (factoryMode)
        return true;
    // Mask 2 gives 2 & 1 = 0 in a project, so hidden, and 2 & 2 = 2 for a single modem, so shown.
    return (mask & (singleMode ? 2 : 1)) != 0;
}

void PropertySheet::Build(const QList<KmfParameter>& parameters, int securityLevel,
                          bool singleMode, bool factoryMode)
{
    // Classes are characters, so the level becomes one too: level 5 is '5', which enables class
    // '0' and not class '9'. The sum gives a digit only for levels 0 to 9.
    const char level = char('0' + securityLevel);
    Records.clear();
    firstFactory_ = -1;
    for (const KmfParameter& p : parameters) {
        PropertyRecord r;
        r.Parameter = p;
        r.Visible = PropertyVisible(p.Visibility, singleMode, factoryMode) &&
                    !(p.Class == '9' && level != '9');
        r.Enabled = p.Class <= level;
        r.Value = DefaultValue(r);
        // Taken before the append, so the size is the index this record is about to get.
        if (p.Class == '9' && firstFactory_ < 0)
            firstFactory_ = int(Records.size());
        Records.append(r);
    }
    BuiltLevel = level;
    Name.clear();
    TerminalAddress.clear();
    ModemAddress.clear();
}

bool PropertySheet::Prepare(const Modem& modem, const QStringList& folders, int securityLevel,
                            bool singleMode, bool factoryMode,
                            const std::function<bool()>& onMismatch)
{
    const QByteArray file = modem.DefinitionFileName();
    TypeChanged = BuiltFor != file;
    // Without a rebuild the records keep the values of the modem loaded before, and a new modem
    // then takes those over in Load.
    const bool rebuild = TypeChanged || BuiltLevel != char('0' + securityLevel);
    if (rebuild) {
        Build(ReadParameters(modem, folders), securityLevel, singleMode, factoryMode);
        // Set even when no parameters were found, so a missing file is not looked for again until
        // the name or the level changes.
        BuiltFor = file;
    }
    Load(modem, onMismatch);
    return rebuild;
}

void PropertySheet::Load(const Modem& modem, const std::function<bool()>& onMismatch)
{
    Name = modem.Name;
    TerminalAddress = modem.TerminalAddress;
    ModemAddress = QByteArray::number(modem.ModemAddress);
    const std::vector<ParameterNode>& nodes = modem.Parameters();
    for (qsizetype i = 0; i < Records.size(); ++i) {
        PropertyRecord& r = Records[i];
        if (size_t(i) >= nodes.size()) {
            // A new modem takes the values the dialog shows. A stored modem
            // with fewer nodes than its type has parameters (a file of an
            // older definition file) shows what a fresh control holds, never
            // another modem's values.
            if (!modem.IsNew)
                r.Value = DefaultValue(r);
            continue;
        }
        const ParameterNode& node = nodes[size_t(i)];
        // Without a callback a node of another kind is loaded unasked. Its value still passes
        // through ReadAs for the record's kind, so the text "abc" arrives in a 'B' record as 0.
        if (node.Kind != r.Parameter.Kind && onMismatch && !onMismatch()) {
            // Starts at the refused node's own record; the records before it keep what was already
            // loaded.
            if (!modem.IsNew)
                for (qsizetype j = i; j < Records.size(); ++j)
                    Records[j].Value = DefaultValue(Records[j]);
            return;
        }
        r.Value = ReadAs(r, node.Value);
    }
}

QByteArray PropertySheet::DefaultValue(const PropertyRecord& record)
{
    switch (record.Parameter.Kind) {
    case 'R':
        return record.Parameter.Items.isEmpty() ? QByteArray("-1") : QByteArray("0");
    case 'S':
        return QByteArray();
    default:
        return QByteArray("0");
    }
}

QByteArray PropertySheet::ReadAs(const PropertyRecord& record, const QByteArray& value)
{
    switch (record.Parameter.Kind) {
    case 'B':
        // Out-of-range numbers move to the nearer end: 300 becomes 255 and -5 becomes 0.
        return QByteArray::number(std::clamp<qint64>(NumberIn(value), 0, 255));
    case 'W':
        return QByteArray::number(std::clamp<qint64>(NumberIn(value), 0, 65535));
    case 'M':
        return value == "1" ? QByteArray("1") : QByteArray("0");
    case 'R': {
        const qsizetype count = record.Parameter.Items.size();
        if (count == 0)
            return QByteArray("-1");
        // count is at least 1 here, which keeps the upper bound from falling below the lower one,
        // as std::clamp requires. With three items, 7 becomes 2.
        return QByteArray::number(std::clamp<qint64>(NumberIn(value), 0, count - 1));
    }
    default:
        return value;
    }
}

QByteArray PropertySheet::DisplayValue(const PropertyRecord& record)
{
    switch (record.Parameter.Kind) {
    case 'M':
        return record.Value == "1" ? QByteArray("<ON>") : QByteArray("<OFF>");
    case 'R': {
        bool ok = false;
        const int index = record.Value.toInt(&ok);
        // value() answers an index outside the list, -1 included, with an empty text.
        return ok ? record.Parameter.Items.value(index) : QByteArray();
    }
    default:
        return record.Value;
    }
}

bool PropertySheet::GetRow(int index, PropertyRow& row) const
{
    switch (index) {
    case 0:
        row = {'S', "Name:", Name};
        return true;
    case 1:
        row = {'S', "Terminal address:", TerminalAddress};
        return true;
    case 2:
        row = {'S', "Modem address:", ModemAddress};
        return true;
    default:
        break;
    }
    if (index < 0)
        return false;
    // Row 3 is record 0. With the first factory record at index 4 and level 9, row 7 gives k = 4
    // and is the heading; row 8 gives k = 5, which is stepped back to record 4.
    int k = index - 3;
    const int factory = FirstFactory();
    if (factory >= 0 && k >= factory) {
        if (BuiltLevel != '9')
            return false;
        if (k == factory) {
            row = {'S', "FACTORY SETTINGS", "******"};
            return true;
        }
        --k;
    }
    if (k >= Records.size())
        return false;
    const PropertyRecord& r = Records[k];
    row.Kind = r.Parameter.Kind;
    row.Label = r.Parameter.Kind == 'M' ? r.Parameter.Label : r.Parameter.Label + ':';
    row.Value = DisplayValue(r);
    return true;
}

QList<PropertyRow> PropertySheet::Rows() const
{
    QList<PropertyRow> rows;
    PropertyRow row;
    // One row object serves every pass, because GetRow sets all three fields whenever it returns
    // true.
    for (int i = 0; GetRow(i, row); ++i)
        rows.append(row);
    return rows;
}

void PropertySheet::StoreParameters(Modem& modem, bool typeChanged) const
{
    modem.ClearParameters(typeChanged);
    // Hidden and disabled records are written too: Load matches by position, so leaving one out
    // would shift every value behind it.
    for (const PropertyRecord& r : Records)
        modem.SetParameter(r.Parameter.Kind, r.Parameter.Class, r.Value, r.Visible ? 1 : 0, true);
}

QList<PropertyRow> ModemPropertyRows(const Modem& modem, const QStringList& folders, int securityLevel)
{
    PropertySheet sheet;
    sheet.Prepare(modem, folders, securityLevel, false, false);
    return sheet.Rows();
}
