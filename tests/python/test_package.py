"""The package as typing tools and help() see it: its type stub, written
from the schema, names everything the compiled module has."""
import ast
import inspect
from pathlib import Path

import varnolix
from varnolix import _varnolix

PACKAGE = Path(varnolix.__file__).parent


def stub():
    return ast.parse((PACKAGE / "_varnolix.pyi").read_text(encoding="utf-8"))


def test_the_stub_names_everything_the_module_has():
    tree = stub()
    named = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    named |= {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(_varnolix) if not name.startswith("__")}
    assert named == public
    assert (PACKAGE / "py.typed").is_file()


def test_the_stub_gives_answers_and_areas_their_fields():
    classes = {node.name: node for node in stub().body if isinstance(node, ast.ClassDef)}
    types = {field.name: field.type for field in varnolix.FIELDS}

    def properties(name):
        return {node.name: ast.unparse(node.returns) for node in classes[name].body
                if isinstance(node, ast.FunctionDef) and node.decorator_list}

    assert properties("Answer") == types
    assert properties("Area") == {name: types[name] for name in _varnolix.AREA_FIELDS}
    for name in varnolix.FIELD_NAMES:
        assert hasattr(varnolix.lookup("粤B"), name)


def test_every_public_function_says_what_it_returns():
    for name in varnolix.__all__:
        value = getattr(varnolix, name)
        if inspect.isfunction(value) or inspect.isclass(value):
            assert value.__doc__ and len(value.__doc__) > 40, name
