#pragma once
// Rows in memory and a cursor over them, with fields, states and events in the classic
// data-aware order (see README.md beside this file for the order of each operation).
// Threading: one thread, the user-interface thread.
// Rows: held as the server sent them, column by column (ColumnStore); a row edited, inserted or
// given values by the server holds its own values as variants beside them, and only such rows.
// Ownership: the dataset owns its rows and fields; data sources, lookup datasets and the
// handlers' captures are not owned. Destroyed, it leaves no pointer to itself behind: its
// data sources and the lookup fields of other datasets that read it are told to forget it.
#include "platform/db/ColumnStore.h"
#include "platform/db/Field.h"
#include "platform/db/FoldedKeys.h"
#include "platform/db/Packet.h"

#include <QFlags>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace db {

class DataSource;
enum class LinkEvent;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A row's identity: survives inserts and deletes of other rows, not a close. 0: none.
using Bookmark = quint64;

class DB_EXPORT DataSet {
public:
    using Event = std::function<void(DataSet &)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Fields. Persistent fields are declared before open; without them, open creates one
    // data field per packet column.
    const Fields &fields() const { return m_fields; }
    Field &addField(const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    Field *findField(const QString &name) const { return m_fields.findField(name); }
    Field &fieldByName(const QString &name) const { return m_fields.fieldByName(name); }

    // The packet that the next open adopts (datasets without a server of their own).
    void setRowSet(RowSet rows);
    const std::vector<Column> &columns() const { return m_store.columns(); }

    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Fetches the rows again without closing (no open or close events).
    virtual void refresh();
    void reopen();

    // Every move (first, last, next, prior, moveBy, locate, gotoBookmark, insert, append) and
    // refresh settle a row in edit or insert first: editors write their pending text, then the
    // row is posted when modified and cancelled when not.
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance); // the number of rows actually moved, signed
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const; // 1-based; 0 when there is no current row
    int recordCount() const { return m_storeRowsOnly ? m_store.rowCount() : static_cast<int>(m_slots.size()); }
    bool isEmpty() const { return recordCount() == 0; }

    void insert(); // a new row before the current one
    void append(); // a new row after the last one
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // The row in edit or insert holds a change: a data field set since the edit began (the
    // after-edit handler's writes count) or since the new-row handler ended (its defaults do not).
    bool isModified() const { return m_modified; }
    bool modified() const { return m_modified; } // the toolkit's name

    // Moves to the first row whose fields (";"-separated) match the values; settles a
    // pending row first, as every move. Text compares without the trailing blanks of fixed-length text;
    // PartialKey matches text that begins with the value; numbers compare by value.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    // The resultField of the first row whose key fields equal the values exactly, without
    // moving the cursor; null when none.
    QVariant lookup(const QString &keyFields, const QVariantList &values, const QString &resultField);

    Bookmark bookmark() const;
    Bookmark bookmarkAt(int row) const; // any row's, by index; 0 for none
    bool bookmarkValid(Bookmark bookmark) const { return rowIndexOf(bookmark) >= 0; }
    void gotoBookmark(Bookmark bookmark); // raises "Record not found" for a row no longer held

    // While disabled (counted), data sources are told nothing; enabling tells them once: of
    // the state when it changed, then of the rows, or of a new layout when the dataset was
    // closed meanwhile (its fields may be new ones).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Any row for a view (a grid shows rows other than the current one): the field's value
    // and text in that row, calculated fields computed for that row when first asked.
    QVariant valueAt(int row, const Field &field);
    QString displayTextAt(int row, const Field &field);
    // Drops the calculated values of every row: the names they show depend on outside state.
    void invalidateCalculated();
    // Whether the row's calculated values are held, and dropping one row's (they are computed
    // again when asked for; nothing is notified): a walk over every row, as a report's, keeps
    // only those that views had asked for, not one set per row.
    bool holdsCalculated(int row) const;
    void forgetCalculated(int row);

    // Events, in the order of README.md. A throw stops the operation where it stands.
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onCalcFields; // fills the calculated fields of the row being calculated

protected:
    // The rows of an open; the default adopts the packet of setRowSet, or makes an empty
    // one from the persistent data fields.
    virtual ColumnStore fetchRows();
    // The room of the rows the last close dropped, handed on once (then an empty store).
    ColumnStore takeRoom()
    {
        ColumnStore room;
        room.swap(m_room);
        return room;
    }
    virtual bool canFetchAgain() const { return false; }
    // The "row stored" step of post: the row at index, new (inserted) or edited (before:
    // its values when the edit began). A throw refuses the post; the row stays in edit.
    virtual void storeRow(int row, bool inserted, const Row &before);
    // Just before the row at index is removed by a delete; a throw keeps the row.
    virtual void removingRow(int row);
    // Dropped when the rows go away (close, refetch).
    virtual void rowsReleased() {}

    // Raises std::out_of_range for a row not held.
    Bookmark rowIdAt(int row) const
    {
        if (row < 0 || row >= recordCount())
            throw std::out_of_range("DataSet::rowIdAt");
        return idOfRow(row);
    }
    int rowIndexOf(Bookmark bookmark) const; // -1: no row of that identity is held
    // A row's values, made as variants for the asker.
    Row rowAt(int row) const;
    // The row's values as last stored (an edited row: as before the edit).
    Row storedValuesAt(int row) const;
    // Puts values that the store gave the row itself (a number it chose) in place of those
    // posted: no validation or change handler runs, and the row's calculated values are worked
    // out again. Views are told here in browse state; within a post, the post tells them.
    void replaceStoredRow(int row, Row values);
    void checkActive() const;
    // A row in edit or insert is settled first: posted when modified, cancelled when not.
    void checkBrowseMode();
    // "<name>: <message>" for a named dataset.
    QString qualified(const QString &message) const;

private:
    friend class Field;
    friend class DataSource;
    class CalcScope;
    struct MatchKey;

    // Field access for the active row.
    QVariant activeCell(const Field &field);
    // What Field::value reads: the cell, fixed-length text padded to the field's size.
    QVariant activeValue(const Field &field);
    // A fixed-length text of the store padded in one piece; false when the cell is elsewhere.
    bool paddedStoreText(int row, const Field &field, QVariant *value) const;
    // What Field::asString reads, made straight from a text of the store (fixed-length text
    // padded, null as the null text); none when the cell is elsewhere or of another kind.
    std::optional<QString> activeStoreText(const Field &field) const;
    void setFieldValue(Field &field, QVariant value);
    int activeRow() const { return m_state == DataSetState::CalcFields ? m_calcRow : m_cursor; }

    void adopt(ColumnStore &&packet, bool createFields);
    // Rows of the store, in its order, as the dataset's rows; none touched.
    void takeStoreRows();
    // One cell of a row, from the store or from the row's own values.
    QVariant cell(int row, int column) const;
    // The row's own values, made from the store on first need.
    Row &touch(int row);
    qint32 slotAt(int row) const { return m_storeRowsOnly ? row : m_slots[static_cast<size_t>(row)]; }
    // The identity of a row held (see m_rowIds).
    Bookmark idOfRow(int row) const
    {
        return m_storeRowsOnly ? m_firstRowId + static_cast<Bookmark>(row) : m_rowIds[static_cast<size_t>(row)];
    }
    // The list of every row's place, made now if it was not.
    std::vector<qint32> &rowPlaces();
    qint32 addTouched(Row values);
    void releaseTouched(qint32 slot);
    void eraseRow(int row);
    void mapFields(bool createFields);
    // Whether a field the last close removed can stand again for the column.
    static bool fits(const Field *closed, const Column &described);
    void releaseRows();
    // Rows and created fields dropped, state inactive, views told; no events.
    void deactivate();
    void setState(DataSetState state);
    void checkEditing() const;
    void checkRequired() const;
    void beginInsert(bool atEnd);
    void moveTo(int row, bool bof, bool eof);
    void fire(const Event &event) { if (event) event(*this); }

    // Calculated and lookup values of one row. Stale: the last computation failed (its server
    // away, say); the values are those of the computation before it, or empty ones, and are
    // shown as they are, without asking again, until the row is computed again.
    struct DerivedValues {
        Row values;
        bool stale = false;
    };

    // Calculated and lookup fields.
    const Row &derivedValues(int row);
    void computeDerived(int row, Row &target);
    DerivedValues &recalculate(int row);
    void dropDerived(int row);
    QVariant lookupValue(const Field &field);
    QVariant lookupCell(const QString &keyFields, const QVariantList &values, const QString &resultField);
    QVariant cellAt(int row, const Field &field);
    void checkRow(int row, const Field &field) const;

    // Keys the search folds once per column (locate), or texts converted row by row (lookup,
    // which may run while this dataset edits a row).
    enum class RowTexts { Folded, Converted };
    std::vector<MatchKey> matchKeys(const QString &fieldNames, const QVariantList &values) const;
    int findRow(std::vector<MatchKey> &keys, LocateOptions options, RowTexts texts);
    bool rowMatches(int row, const MatchKey &key, LocateOptions options);
    // The text of a textual cell as the search compares it: fixed-length text without its trailing blanks.
    QString searchText(int row, const Field &field);
    static bool textMatches(QStringView text, const MatchKey &key, LocateOptions options);
    // The text of a data field's cell of the store where it lies; none for a cell elsewhere
    // (a touched row, a column of another kind).
    std::optional<QStringView> storeText(int row, const Field &field) const;

    // Tells the data sources, unless there are none to tell or they are disabled (checked here,
    // so that a dataset without views, a query's, costs no call).
    void notify(LinkEvent event, Field *field = nullptr)
    {
        if (m_disableCount == 0 && !m_sources.empty())
            dispatchToSources(event, field);
    }
    void dispatchToSources(LinkEvent event, Field *field);
    void attachSource(DataSource *source);
    void detachSource(DataSource *source);

    QString m_name;
    Fields m_fields;
    // The fields the last close removed, each as new again under its name, by column: the next
    // open of the same columns takes them back instead of making every field anew.
    std::vector<std::unique_ptr<Field>> m_closedFields;
    int m_derivedCount = 0;
    ColumnStore m_store;
    // The room of the rows the last close dropped, for the next fetch to fill (see takeRoom).
    ColumnStore m_room;
    // Per row: its row in the store (>= 0), or ~i for the values m_touched[i] of a row edited,
    // inserted or given values by the server. Until a row is inserted, removed or touched, row i
    // is row i of the store and the list is not made (m_storeRowsOnly).
    std::vector<qint32> m_slots;
    bool m_storeRowsOnly = true;
    std::vector<Row> m_touched;
    std::vector<qint32> m_freeTouched; // places of m_touched no row uses
    // Per row, its identity; while the rows are the store's (m_storeRowsOnly), row i is
    // m_firstRowId + i and the list is not made.
    std::vector<Bookmark> m_rowIds;
    Bookmark m_firstRowId = 1;
    Bookmark m_nextRowId = 1;
    RowSet m_pending;
    bool m_hasPending = false;

    DataSetState m_state = DataSetState::Inactive;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    Row m_editBefore; // the current row as it was when the edit began
    qint32 m_editSlot = 0; // and where its values were then

    FoldedKeys m_searchKeys; // of the columns searched since the rows last changed
    std::unordered_map<Bookmark, DerivedValues> m_derived; // per row, as asked for
    std::optional<DerivedValues> m_derivedBefore;         // of the current row when the edit began
    int m_calcRow = -1;
    Row *m_calcTarget = nullptr;
    const Field *m_validating = nullptr;
    QVariant m_proposed;

    std::vector<DataSource *> m_sources;
    std::vector<Field *> m_lookupFields; // fields of any dataset that look their values up here
    int m_disableCount = 0;
    bool m_activeWhenDisabled = false;
    bool m_editingWhenDisabled = false;
    bool m_closedWhileDisabled = false;
};

} // namespace db
