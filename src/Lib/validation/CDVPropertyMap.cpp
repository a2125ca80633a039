#include "Lib/validation/CDVPropertyMap.h"

#include "platform/text/Cp1252.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QRect>
#include <QVariant>
#include <array>

namespace
{

// =============================================================================================
// The property table: a property as profiles name it -> the Qt property that stands for it.
//
//   profile name      Qt property      kind       notes
//   Visible           visible          Boolean
//   Enabled           enabled          Boolean
//   ReadOnly          readOnly         Boolean    QLineEdit, QTextEdit, spin boxes
//   Checked           checked          Boolean    buttons and check boxes
//   TabStop           focusPolicy      TabStop    TRUE -> Qt::StrongFocus, FALSE -> Qt::ClickFocus
//   MaxLength         maxLength        Integer
//   Left              geometry         Geometry   x of the geometry, size kept
//   Top               geometry         Geometry   y of the geometry, size kept
//   Width             geometry         Geometry   width of the geometry
//   Height            geometry         Geometry   height of the geometry
//   Tag               tag              Integer    dynamic property (the containers read it)
//   ItemIndex         currentIndex     Integer    combo boxes
//   ActivePageIndex   currentIndex     Integer    page controls (QTabWidget)
//   TabIndex          currentIndex     Integer    tab controls
//   Caption           text             Text       left unchanged, as profiles never set text
//   Text              text             Text       left unchanged
//   Hint              toolTip          Text       left unchanged
//   EditMask          inputMask        Text       left unchanged (actSetFieldMask sets masks)
//
// Any other name is looked up among the object's own Qt properties (letter case ignored), so a
// rule-aware control can publish further properties under the names profiles use.
//
// Text kinds: the earlier library's ordinary (long) texts are QString properties here and profiles
// leave them unchanged. Its fixed-length short texts (single-byte, at most 255 characters) are
// QByteArray properties here; those take the value as text, in the single-byte code page and cut
// to 255 characters as a short text holds no more.
// =============================================================================================
enum class Kind { Boolean, Integer, Text, Geometry, TabStop };
enum class Edge { None, Left, Top, Width, Height };

struct PropertyMapping {
    const char* Profile;
    const char* Qt;
    Kind PropertyKind;
    Edge GeometryEdge;
};

constexpr std::array<PropertyMapping, 18> kProperties{{
    {"Visible", "visible", Kind::Boolean, Edge::None},
    {"Enabled", "enabled", Kind::Boolean, Edge::None},
    {"ReadOnly", "readOnly", Kind::Boolean, Edge::None},
    {"Checked", "checked", Kind::Boolean, Edge::None},
    {"TabStop", "focusPolicy", Kind::TabStop, Edge::None},
    {"MaxLength", "maxLength", Kind::Integer, Edge::None},
    {"Left", "geometry", Kind::Geometry, Edge::Left},
    {"Top", "geometry", Kind::Geometry, Edge::Top},
    {"Width", "geometry", Kind::Geometry, Edge::Width},
    {"Height", "geometry", Kind::Geometry, Edge::Height},
    {"Tag", "tag", Kind::Integer, Edge::None},
    {"ItemIndex", "currentIndex", Kind::Integer, Edge::None},
    {"ActivePageIndex", "currentIndex", Kind::Integer, Edge::None},
    {"TabIndex", "currentIndex", Kind::Integer, Edge::None},
    {"Caption", "text", Kind::Text, Edge::None},
    {"Text", "text", Kind::Text, Edge::None},
    {"Hint", "toolTip", Kind::Text, Edge::None},
    {"EditMask", "inputMask", Kind::Text, Edge::None},
}};

// The most characters a fixed-length short text holds.
constexpr qsizetype kShortTextMax = 255;

// Qt::FocusPolicy values (kept numeric: the engine library links no widgets).
constexpr int kStrongFocus = 0x1 | 0x2 | 0x8;
constexpr int kClickFocus = 0x2;

const PropertyMapping* findMapping(const QString& name)
{
    for (const PropertyMapping& m : kProperties) {
        if (name.compare(QLatin1String(m.Profile), Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

// The object's own property of that name, letter case ignored: its exact name, or empty.
QByteArray findQtProperty(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return meta->property(i).name();
    }
    for (const QByteArray& dynamic : object->dynamicPropertyNames()) {
        if (name.compare(QString::fromLatin1(dynamic), Qt::CaseInsensitive) == 0)
            return dynamic;
    }
    return {};
}

int integerValue(const QString& value)
{
    return value.trimmed().toInt(); // 0 when it is not a number
}

bool write(QObject* object, const char* property, const QVariant& value, QString* error)
{
    if (object->setProperty(property, value) || object->metaObject()->indexOfProperty(property) < 0)
        return true; // a dynamic property is always taken
    if (error)
        *error =
            QStringLiteral("Property %1 does not take the value %2").arg(QLatin1String(property), value.toString());
    return false;
}

// An ordinal that is no number or lies outside [0, count) is refused with the reason.
bool ordinalInRange(const QString& value, int count, const QByteArray& property, int* ordinal, QString* error)
{
    if (!CDVOrdinalValue(value, ordinal, error))
        return false;
    if (*ordinal < 0 || *ordinal >= count) {
        if (error)
            *error = QStringLiteral("%1 is out of range for property %2").arg(value, QLatin1String(property));
        return false;
    }
    return true;
}

CDVSetProperty setWritten(QObject* object, const QByteArray& property, const QVariant& value, QString* error)
{
    return write(object, property.constData(), value, error) ? CDVSetProperty::Set : CDVSetProperty::BadValue;
}

// An enumeration property from the ordinal of its key.
CDVSetProperty setEnumByOrdinal(QObject* object, const QMetaProperty& meta, const QByteArray& property,
                                const QString& value, QString* error)
{
    const QMetaEnum enumerator = meta.enumerator();
    int ordinal = 0;
    if (!ordinalInRange(value, enumerator.keyCount(), property, &ordinal, error))
        return CDVSetProperty::BadValue;
    return setWritten(object, property, enumerator.value(ordinal), error);
}

CDVSetProperty setByType(QObject* object, const QByteArray& property, const QString& value, QString* error)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    const QMetaType type =
        index >= 0 ? meta->property(index).metaType() : object->property(property.constData()).metaType();
    if (index >= 0 && meta->property(index).isEnumType())
        return setEnumByOrdinal(object, meta->property(index), property, value, error);
    switch (type.id()) {
    case QMetaType::Bool: {
        int ordinal = 0;
        if (!ordinalInRange(value, 2, property, &ordinal, error))
            return CDVSetProperty::BadValue;
        return setWritten(object, property, ordinal == 1, error);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return setWritten(object, property, integerValue(value), error);
    case QMetaType::QByteArray:
        return setWritten(object, property, kyx::toCp1252(value).left(kShortTextMax), error);
    default:
        return CDVSetProperty::Unchanged;
    }
}

CDVSetProperty setGeometry(QObject* object, Edge edge, const QString& value, QString* error)
{
    const QVariant current = object->property("geometry");
    if (current.typeId() != QMetaType::QRect)
        return CDVSetProperty::NoSuchProperty;
    QRect rect = current.toRect();
    const int n = integerValue(value);
    switch (edge) {
    case Edge::Left:
        rect.moveLeft(n);
        break;
    case Edge::Top:
        rect.moveTop(n);
        break;
    case Edge::Width:
        rect.setWidth(n);
        break;
    case Edge::Height:
        rect.setHeight(n);
        break;
    case Edge::None:
        break;
    }
    return write(object, "geometry", rect, error) ? CDVSetProperty::Set : CDVSetProperty::BadValue;
}

CDVSetProperty setMapped(QObject* object, const PropertyMapping& m, const QString& value, QString* error)
{
    switch (m.PropertyKind) {
    case Kind::Text:
        return CDVSetProperty::Unchanged;
    case Kind::Geometry:
        return setGeometry(object, m.GeometryEdge, value, error);
    case Kind::Integer:
        if (object->metaObject()->indexOfProperty(m.Qt) < 0 && qstrcmp(m.Qt, "tag") != 0)
            return CDVSetProperty::NoSuchProperty;
        return write(object, m.Qt, integerValue(value), error) ? CDVSetProperty::Set : CDVSetProperty::BadValue;
    case Kind::TabStop: {
        if (object->metaObject()->indexOfProperty(m.Qt) < 0)
            return CDVSetProperty::NoSuchProperty;
        int ordinal = 0;
        if (!CDVOrdinalValue(value, &ordinal, error))
            return CDVSetProperty::BadValue;
        return write(object, m.Qt, ordinal ? kStrongFocus : kClickFocus, error) ? CDVSetProperty::Set
                                                                                : CDVSetProperty::BadValue;
    }
    case Kind::Boolean:
        if (object->metaObject()->indexOfProperty(m.Qt) < 0 && !object->property(m.Qt).isValid())
            return CDVSetProperty::NoSuchProperty;
        return setByType(object, m.Qt, value, error);
    }
    return CDVSetProperty::Unchanged;
}

} // namespace

bool CDVOrdinalValue(const QString& value, int* ordinal, QString* error)
{
    if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        *ordinal = 1;
        return true;
    }
    if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        *ordinal = 0;
        return true;
    }
    bool ok = false;
    *ordinal = value.trimmed().toInt(&ok);
    if (!ok && error)
        *error = QStringLiteral("'%1' is not a valid integer value").arg(value);
    return ok;
}

CDVSetProperty CDVSetControlProperty(QObject* object, const QString& name, const QString& value, QString* error)
{
    if (!object)
        return CDVSetProperty::NoSuchProperty;
    if (const PropertyMapping* m = findMapping(name))
        return setMapped(object, *m, value, error);
    const QByteArray property = findQtProperty(object, name);
    if (property.isEmpty())
        return CDVSetProperty::NoSuchProperty;
    return setByType(object, property, value, error);
}
